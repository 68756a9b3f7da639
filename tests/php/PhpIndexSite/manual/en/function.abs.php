<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: abs - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.abs.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">abs</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>abs</strong></span>(<span class="methodparam"><span class="type"><span class="type">int</span>|<span class="type">float</span></span> <code class="parameter">$num</code></span>): <span class="type"><span class="type">int</span>|<span class="type">float</span></span></div>
  <p class="para rdfs-comment">Returns the absolute value of <code class="parameter">num</code>.</p>
 </div>
</div>
</body>
</html>
