#!/usr/bin/env python3
"""Writes data/ProcedureLib_Old.dat, the snippet library that ships with Penwick.

A new data folder's ProcedureLib table is seeded from the rows below whose ID is under 20; the rows
from 20 up stay in the shipped file only. The file is a Penwick table file (docs/table-files.md),
written here byte by byte so that the format has a second, independent writer.

    scripts/make-procedurelib-old.py              rewrite data/ProcedureLib_Old.dat
    scripts/make-procedurelib-old.py -            write the bytes to standard output
"""
import os
import sys

HTML, PHP, JAVASCRIPT, ASP, VB6 = 2, 3, 4, 5, 6
AUTHOR = 2
DATE = "03/14/2024"

SNIPPETS = [
    (2, "HTML5 page skeleton", HTML, """<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width, initial-scale=1">
  <title>Page title</title>
  <link rel="stylesheet" href="/css/site.css">
</head>
<body>
  <header><nav><a href="/">Home</a></nav></header>
  <main>
    <h1>Page title</h1>
  </main>
  <footer><p>&copy; 2024</p></footer>
  <script src="/js/site.js" defer></script>
</body>
</html>
"""),
    (3, "Responsive image", HTML, """<img src="photo-800.jpg"
     srcset="photo-400.jpg 400w, photo-800.jpg 800w, photo-1600.jpg 1600w"
     sizes="(max-width: 600px) 100vw, 50vw"
     width="800" height="533" loading="lazy"
     alt="Describe what the photo shows">
"""),
    (4, "Contact form with labels", HTML, """<form action="/contact.php" method="post">
  <p>
    <label for="name">Name</label>
    <input id="name" name="name" autocomplete="name" required>
  </p>
  <p>
    <label for="email">E-mail</label>
    <input id="email" name="email" type="email" autocomplete="email" required>
  </p>
  <p>
    <label for="message">Message</label>
    <textarea id="message" name="message" rows="6" required></textarea>
  </p>
  <button type="submit">Send</button>
</form>
"""),
    (5, "Escape text for HTML", PHP, """<?php
// Every value that came from outside goes through this before it is echoed into a page.
function h(?string $text): string
{
    return htmlspecialchars($text ?? '', ENT_QUOTES | ENT_SUBSTITUTE | ENT_HTML5, 'UTF-8');
}

echo '<p>Hello, ' . h($_GET['name'] ?? 'guest') . '</p>';
"""),
    (6, "PDO prepared query", PHP, """<?php
$pdo = new PDO('mysql:host=localhost;dbname=site;charset=utf8mb4', $user, $password, [
    PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
    PDO::ATTR_DEFAULT_FETCH_MODE => PDO::FETCH_ASSOC,
    PDO::ATTR_EMULATE_PREPARES => false,
]);

$query = $pdo->prepare('SELECT id, title FROM articles WHERE author_id = ? AND published = 1');
$query->execute([$authorId]);
foreach ($query as $row) {
    echo $row['id'], ': ', htmlspecialchars($row['title']), "\\n";
}
"""),
    (7, "Read a JSON request body", PHP, """<?php
$body = file_get_contents('php://input');
try {
    $data = json_decode($body, true, 32, JSON_THROW_ON_ERROR);
} catch (JsonException $e) {
    http_response_code(400);
    header('Content-Type: application/json');
    echo json_encode(['error' => 'The request body is not valid JSON.']);
    exit;
}
"""),
    (8, "Send a file as a download", PHP, """<?php
$path = __DIR__ . '/files/' . basename($_GET['file'] ?? '');
if (!is_file($path)) {
    http_response_code(404);
    exit('No such file.');
}
header('Content-Type: application/octet-stream');
header('Content-Disposition: attachment; filename="' . rawurlencode(basename($path)) . '"');
header('Content-Length: ' . filesize($path));
readfile($path);
"""),
    (9, "Fetch JSON with a time limit", JAVASCRIPT, """async function getJson(url, milliseconds = 8000) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), milliseconds);
  try {
    const response = await fetch(url, { signal: controller.signal, headers: { Accept: 'application/json' } });
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return await response.json();
  } finally {
    clearTimeout(timer);
  }
}
"""),
    (10, "Debounce", JAVASCRIPT, """// Runs fn once the calls have paused for `wait` milliseconds, e.g. a search box that queries as you type.
function debounce(fn, wait = 250) {
  let timer;
  return function (...args) {
    clearTimeout(timer);
    timer = setTimeout(() => fn.apply(this, args), wait);
  };
}

document.querySelector('#search').addEventListener('input', debounce(event => search(event.target.value)));
"""),
    (11, "Copy text to the clipboard", JAVASCRIPT, """async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (error) {
    // Older browsers, or a page not served over HTTPS.
    const area = document.createElement('textarea');
    area.value = text;
    document.body.appendChild(area);
    area.select();
    const copied = document.execCommand('copy');
    area.remove();
    return copied;
  }
}
"""),
    (12, "Escape text for HTML", JAVASCRIPT, """function escapeHtml(text) {
  return String(text)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}
"""),
    (13, "Show a form field safely", ASP, """<%
Dim name
name = Trim(Request.Form("name") & "")
If Len(name) = 0 Then name = "guest"
%>
<p>Hello, <%= Server.HTMLEncode(name) %></p>
"""),
    (14, "ADO query with parameters", ASP, """<%
Dim cmd, rs
Set cmd = Server.CreateObject("ADODB.Command")
cmd.ActiveConnection = Application("ConnectionString")
cmd.CommandText = "SELECT Title FROM Articles WHERE AuthorID = ?"
cmd.Parameters.Append cmd.CreateParameter("author", 3, 1, , CLng(Request.QueryString("author")))
Set rs = cmd.Execute
Do Until rs.EOF
    Response.Write Server.HTMLEncode(rs("Title")) & "<br>"
    rs.MoveNext
Loop
rs.Close
Set rs = Nothing
Set cmd = Nothing
%>
"""),
    (15, "Permanent redirect", ASP, """<%
Response.Status = "301 Moved Permanently"
Response.AddHeader "Location", "https://www.example.com/new-page.asp"
Response.End
%>
"""),
    (16, "Read a whole text file", VB6, """Public Function ReadTextFile(ByVal path As String) As String
    Dim f As Integer
    f = FreeFile
    Open path For Binary Access Read As #f
    ReadTextFile = Space$(LOF(f))
    Get #f, , ReadTextFile
    Close #f
End Function
"""),
    (17, "Write a text file", VB6, """Public Sub WriteTextFile(ByVal path As String, ByVal text As String)
    Dim f As Integer
    f = FreeFile
    Open path For Output As #f
    Print #f, text;
    Close #f
End Sub
"""),
    (18, "Does a file exist", VB6, """Public Function FileExists(ByVal path As String) As Boolean
    On Error Resume Next
    FileExists = (GetAttr(path) And vbDirectory) = 0
    If Err.Number <> 0 Then FileExists = False
    Err.Clear
End Function
"""),
    (20, "Security headers", PHP, """<?php
header('Strict-Transport-Security: max-age=31536000; includeSubDomains');
header('X-Content-Type-Options: nosniff');
header('Referrer-Policy: strict-origin-when-cross-origin');
header("Content-Security-Policy: default-src 'self'; img-src 'self' data:");
"""),
    (21, "Session cookie settings", PHP, """<?php
session_set_cookie_params([
    'lifetime' => 0,
    'path' => '/',
    'secure' => true,
    'httponly' => true,
    'samesite' => 'Lax',
]);
session_start();
"""),
    (22, "Collapse runs of blanks", VB6, """Public Function CollapseBlanks(ByVal text As String) As String
    text = Trim$(text)
    Do While InStr(text, "  ") > 0
        text = Replace(text, "  ", " ")
    Loop
    CollapseBlanks = text
End Function
"""),
]

RECORD, FIELD, QUALIFIER = b"\xff\xfe", b"\xfd", b"\xfc"
COLUMNS = [("ID", "Integer"), ("Name", "Text"), ("Date", "Text"), ("AuthorsID", "Integer"),
           ("SnippetTypesID", "Integer"), ("CodeText", "Text")]


def hex_bytes(data):
    return " ".join(f"{b:02X}" for b in data)


def text(value):
    return QUALIFIER + value.encode("utf-8") + QUALIFIER


def table_bytes():
    head = ["Penwick table file 1", "generation: 1", f"rows: {len(SNIPPETS)}", f"record delimiter: {hex_bytes(RECORD)}",
            f"field delimiter: {hex_bytes(FIELD)}", f"text qualifier: {hex_bytes(QUALIFIER)}"]
    head += [f"column: {name} {kind}" for name, kind in COLUMNS]
    out = ("\n".join(head) + "\n\n").encode("ascii")
    for snippet_id, name, kind, code in sorted(SNIPPETS):
        fields = [str(snippet_id).encode(), text(name), text(DATE), str(AUTHOR).encode(), str(kind).encode(), text(code)]
        out += FIELD.join(fields) + RECORD
    return out


def main():
    data = table_bytes()
    if sys.argv[1:] == ["-"]:
        sys.stdout.buffer.write(data)
        return
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "ProcedureLib_Old.dat")
    with open(path, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
