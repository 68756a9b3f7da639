<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: sort - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.sort.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">sort</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <div class="methodsynopsis dc-description">
   <span class="methodname"><strong>sort</strong></span>(<span class="methodparam"><span class="type">array</span> <code class="parameter reference">&amp;$array</code></span>, <span class="methodparam"><span class="type">int</span> <code class="parameter">$flags</code><span class="initializer"> = <strong><code><a href="array.constants.php#constant.sort-regular">SORT_REGULAR</a></code></strong></span></span>): <span class="type"><a href="language.types.value.php" class="type true">true</a></span></div>
 </div>
</div>
</body>
</html>
