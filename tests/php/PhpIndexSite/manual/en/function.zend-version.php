<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: zend_version - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.zend-version.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">zend_version</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <DIV CLASS="MethodSynopsis DC-Description">
   <span class="methodname"><strong>zend_version</strong></span>(): <span class="type">string</span></DIV>
 </div>
</div>
</body>
</html>
