/*
 * Feeds single lines of report HTML to ErrorRowHtml::Parse and compares the plain text, link
 * target and title it returns, then asks ErrorRowHtml::IsRow which lines count as rows. The cases
 * share no state, so one can be added or moved freely.
 */
#include "components/editor/ErrorRowHtml.h"

#include <gtest/gtest.h>

TEST(ErrorRowHtml, ReadsTextLinkAndTitleOfARow) {
    struct Case {
        const char* line;
        const char* text;
        const char* href;
        const char* title;
    };
    // References are decoded once, after the tags are told apart: "&lt;img" ends up as visible
    // text and starts no tag. The two blanks after "Warning:" come out as one, and "&#0;" gives
    // U+FFFD, the bytes EF BF BD.
    const Case cases[] = {
        {"<a href='Line#12'>12: PHP Warning:  Undefined variable $x</a><br>",
         "12: PHP Warning: Undefined variable $x", "Line#12", ""},
        // A message that visitors chose is shown as the text it is.
        {"<a href='Line#5'>5: key &quot;&lt;img src=x onerror=&#39;a()&#39;&gt; &amp; co&quot;</a><br>",
         "5: key \"<img src=x onerror='a()'> & co\"", "Line#5", ""},
        {"<a href='Line#3' title='the whole &amp; more'>3: [lib/a.php] cut\xE2\x80\xA6</a><br>",
         "3: [lib/a.php] cut\xE2\x80\xA6", "Line#3", "the whole & more"},
        {R"(<p>Parse error on <a href="Line#7">line 7</a></p>)", "Parse error on line 7", "Line#7", ""},
        {"<p>No error_log in this folder.</p>", "No error_log in this folder.", "", ""},
        // References that are none stay as written; a tag cut off ends the text.
        {"a &bogus; &#xZZ; & b", "a &bogus; &#xZZ; & b", "", ""},
        {"&#x1F600;&#0;", "\xF0\x9F\x98\x80\xEF\xBF\xBD", "", ""},
        {"text <a href='Line#1'", "text", "", ""},
        {"<A HREF=Line#9 TITLE=\"t\">9</A>", "9", "Line#9", "t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ErrorRowHtml row = ErrorRowHtml::Parse(c.line);
        EXPECT_EQ(row.text, c.text);
        EXPECT_EQ(row.href, c.href);
        EXPECT_EQ(row.title, c.title);
    }
}

TEST(ErrorRowHtml, TheReportsFrameIsNoRow) {
    // A trailing carriage return or lower case must not turn the frame into a row.
    for (const char* line : {"<BODY>", "</BODY>", "<body>\r", "", "  "})
        EXPECT_FALSE(ErrorRowHtml::IsRow(line)) << line;
    EXPECT_TRUE(ErrorRowHtml::IsRow("<p>note</p>"));
}
