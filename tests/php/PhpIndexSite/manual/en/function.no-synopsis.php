<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: no_synopsis - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.no-synopsis.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">no_synopsis</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <p class="simpara">This function is an alias of <span class="function"><a href="function.abs.php" class="function">abs()</a></span>.</p>
 </div>
</div>
</body>
</html>
