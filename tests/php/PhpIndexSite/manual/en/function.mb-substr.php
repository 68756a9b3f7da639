<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: mb_substr - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.mb-substr.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">mb_substr</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>mb_substr</strong></span>(<br>
    <span class="methodparam"><span class="type">string</span> <code class="parameter">$string</code></span>,<br>
    <span class="methodparam"><span class="type">int</span> <code class="parameter">$start</code></span>,<br>
    <span class="methodparam"><span class="type"><span class="type">?</span><span class="type">int</span></span> <code class="parameter">$length</code><span class="initializer"> = <strong><code>null</code></strong></span></span>,<br>
    <span class="methodparam"><span class="type"><span class="type">?</span><span class="type">string</span></span> <code class="parameter">$encoding</code><span class="initializer"> = <strong><code>null</code></strong></span></span><br>
   ): <span class="type">string</span></div>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>mb_substr</strong></span>(<span class="methodparam"><span class="type">string</span> <code class="parameter">$string</code></span></div>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>mb_substr</strong></span>(<span class="methodparam"><span class="type">string</span> <code class="parameter">$string</code></span>): <span class="type">string</span></div>
 </div>
</div>
</body>
</html>
