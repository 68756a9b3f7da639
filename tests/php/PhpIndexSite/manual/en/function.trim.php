<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: trim - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.trim.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">trim</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>trim</strong></span>(<span class="methodparam"><span class="type">string</span> <code class="parameter">$string</code></span>, <span class="methodparam"><span class="type">string</span> <code class="parameter">$characters</code><span class="initializer"> = &quot; \n\r\t\v\x00&quot;</span></span>): <span class="type">string</span></div>
 </div>
</div>
</body>
</html>
