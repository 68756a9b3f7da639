<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: str_pad - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.str-pad.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">str_pad</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>str_pad</strong></span>(<br>
    <span class="methodparam"><span class="type">string</span> <code class="parameter">$string</code></span>,<br>
    <span class="methodparam"><span class="type">int</span> <code class="parameter">$length</code></span>,<br>
    <span class="methodparam"><span class="type">string</span> <code class="parameter">$pad_string</code><span class="initializer"> = &amp;quot; &amp;quot;</span></span>,<br>
    <span class="methodparam"><span class="type">int</span> <code class="parameter">$pad_type</code><span class="initializer"> = <strong><code>STR_PAD_RIGHT</code></strong></span></span><br>
   ): <span class="type">string</span></div>
 </div>
</div>
</body>
</html>
