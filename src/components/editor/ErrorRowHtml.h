#pragma once
// One row of the Errors pane as the report writes it: a line of HTML, most often a link
//   <a href='Line#12' title='the whole message'>12:  PHP Warning:  ...</a><br>
// (a row of another file links to "Line#3@lib/index.php", its path percent-encoded)
// and sometimes a line of text ("<p>No error_log in this folder.</p>"). The pane shows the text and
// follows the row's link; it reads rows one at a time, as they are painted, so a report of millions of
// rows is never turned into a document.
#include <string>
#include <string_view>

struct ErrorRowHtml {
    std::string text;   // what the row says, as HTML shows it: blanks run together, references read
    std::string href;   // the first link's target, as written in the row; empty when it has none
    std::string title;  // the first link's title, character references read

    static ErrorRowHtml Parse(std::string_view line);
    // Whether a line of the report is a row: not the report's frame ("<BODY>", "</BODY>") nor empty.
    static bool IsRow(std::string_view line);
    // The text of HTML with every character reference read (&amp; &#39; &#x41; ...); others stay.
    static std::string WithoutReferences(std::string_view html);
};
