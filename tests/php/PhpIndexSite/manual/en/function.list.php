<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: list - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.list.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">list</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>list</strong></span>(<span class="methodparam"><span class="type">mixed</span> <code class="parameter">$var</code></span>, <span class="methodparam"><span class="type">mixed</span> <code class="parameter">...$vars</code></span></div>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>list</strong></span>(<span class="methodparam"><span class="type">mixed</span> <code class="parameter">$var</code></span>): <span class="type">array</span></div>
 </div>
</div>
</body>
</html>
