<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: addslashes - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a></nav>
<div id="function.addslashes.php" class="refentry">
 <div class="refnamediv">
  <h1 class="refname">addslashes</h1>
 </div>
 <div class="refsect1 description">
  <h3 class="title">Description</h3>
  <div class="methodsynopsis dc-description">	<span class="methodname"><strong>addslashes</strong></span>(<span class="methodparam"><span class="type">string</span>  	<code class="parameter">$string</code></span>): <span class="type">string</span>   	 </div>
 </div>
</div>
</body>
</html>
