<!DOCTYPE html>
<html lang="en">
<head>
 <meta charset="utf-8">
 <title>PHP: Function and Method listing - Manual</title>
</head>
<body class="docs">
<nav id="head-nav"><a href="/" class="brand">php</a> <a href="index.php">PHP Manual</a> <a href="indexes.php">Indexes</a></nav>
<div id="indexes.functions" class="section">
 <h2 class="title">Function and Method listing</h2>
 <p class="para">List of all the functions and methods in the manual, see also the
  <a href="funcref.php" class="link">Function Reference</a>.</p>
 <ul class="gen-index index-for-refentry">
  <li class="gen-index index-for-a">a<ul id="refentry-index-for-a">
   <li><a href="function.abs.php" class="index">abs</a> - Absolute value</li>
   <li><a HREF="function.addslashes.php" CLASS="INDEX">addslashes</a> - Quote string with slashes</li>
   <li><a href="function.array-keys.php" class="index extra">array_keys</a> - Return all the keys of an array</li>
  </ul></li>
  <li class="gen-index index-for-e">e<ul id="refentry-index-for-e">
   <li><a href="function.explode.php" class="index">explode</a> - Split a string by a string</li>
  </ul></li>
  <li class="gen-index index-for-i">i<ul id="refentry-index-for-i">
   <li><a href="function.implode.php" class="index">implode</a> - Join array elements with a string</li>
   <li><a class="index">include</a> - an entry without a page</li>
  </ul></li>
  <li class="gen-index index-for-l">l<ul id="refentry-index-for-l">
   <li><a href="function.list.php" class="index">list</a> - Assign variables as if they were an array</li>
  </ul></li>
  <li class="gen-index index-for-m">m<ul id="refentry-index-for-m">
   <li><a href="function.mb-substr.php" class="index">mb_substr</a> - Get part of string</li>
   <li><a href="function.missing.php" class="index">missing</a> - A page the site does not have</li>
  </ul></li>
  <li class="gen-index index-for-n">n<ul id="refentry-index-for-n">
   <li><a href="function.no-synopsis.php" class="index">no_synopsis</a> - An alias without a synopsis</li>
  </ul></li>
  <li class="gen-index index-for-s">s<ul id="refentry-index-for-s">
   <li><a href="function.sort.php" class="index">sort</a> - Sort an array in ascending order</li>
   <li><a href="function.str-pad.php" class="index">str_pad</a> - Pad a string to a certain length</li>
  </ul></li>
  <li class="gen-index index-for-t">t<ul id="refentry-index-for-t">
   <li><a href="function.trim.php" class="index">trim</a> - Strip whitespace from the beginning and end of a string</li>
  </ul></li>
  <li class="gen-index index-for-z">z<ul id="refentry-index-for-z">
   <li><a href="function.zend-version.php" class="index">zend_version</a> - Gets the version of the current Zend engine</li>
  </ul></li>
 </ul>
</div>
<footer><a href="copyright.php">Copyright</a></footer>
</body>
</html>
