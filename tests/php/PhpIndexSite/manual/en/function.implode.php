<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: implode - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.implode.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">implode</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>implode</strong></span>(<span class="methodparam"><span class="type">string</span> <code class="parameter">$separator</code></span>, <span class="methodparam"><span class="type">array</span> <code class="parameter">$array</code></span>): <span class="type">string</span></div>
  <p class="para rdfs-comment">Alternative signature (not supported with named arguments):</p>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>implode</strong></span>(<span class="methodparam"><span class="type">array</span> <code class="parameter">$array</code></span>): <span class="type">string</span></div>
 </div>
</div>
</body>
</html>
