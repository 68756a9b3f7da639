// The Errors pane's report from hand-written log lines: the shapes PHP does not write itself, what is
// escaped, which rows show their file's path, long messages cut, and lines broken and pieced together as
// a TextBlock holds them.
#include "components/php/ErrorReportBuilder.h"
#include "components/text/SafeFile.h"
#include "components/text/TextBlock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ReportOf(const std::string& filePath, const std::string& log) {
    TextBlock block;
    block.SetText(log);
    ErrorReportBuilder builder(filePath);
    builder.AddLog(block);
    return builder.Finish();
}

std::string Report(const std::string& rows) {
    return "<BODY>\n" + rows + "</BODY>\n";
}

}  // namespace

TEST(ErrorReportBuilderTest, OneLogLineGivesOneRowOrNone) {
    const std::string t = "[10-Jan-2024 10:00:00 UTC]";
    struct Case {
        std::string line;
        std::string row;  // empty: skipped
    };
    const Case cases[] = {
        {t + " PHP Warning:  Undefined variable $x in /home/site/index.php on line 12",
         "<a href='Line#12'>12:  PHP Warning:  Undefined variable $x</a><br>"},
        // No " on line ": the number follows the last colon; neither: no row.
        {t + " PHP Fatal error:  Uncaught Exception: boom in /home/site/index.php:27",
         "<a href='Line#27'>27:  PHP Fatal error:  Uncaught Exception: boom</a><br>"},
        {t + " PHP Warning:  odd in /home/site/index.php", ""},
        // Lines of a stack trace, and a bracket that is never closed.
        {"#0 /home/site/index.php(12): f()", ""},
        {"  thrown in /home/site/index.php on line 5", ""},
        {"[10-Jan-2024 PHP Warning: x in /home/site/index.php on line 3", ""},
        // Only the end of the path is compared, with the letter case of the name; another file's row
        // names it.
        {t + " W in /home/site/admin/index.php on line 9",
         "<a href='Line#9@admin/index.php'>9: [admin/index.php]  W</a><br>"},
        {t + " W in /home/site/myindex.php on line 4",
         "<a href='Line#4@myindex.php'>4: [myindex.php]  W</a><br>"},
        {t + " W in /home/site/index.php.bak on line 4", ""},
        {t + " W in /home/site/INDEX.PHP on line 4", ""},
        {t + " W in /home/site/cart.php on line 2", ""},
        // The place marker in any letter case; the message is taken as it stands, brackets included.
        {t + " Warning IN /home/site/index.php on line 6", "<a href='Line#6'>6:  Warning</a><br>"},
        {"[t]x]y in /home/site/index.php on line 1", "<a href='Line#1'>1: x]y</a><br>"},
        // A message that names a path and a line of its own keeps them; the entry's place comes last.
        {t + " PHP Warning:  cannot read in /etc/app.ini on line 4 in /home/site/index.php on line 7",
         "<a href='Line#7'>7:  PHP Warning:  cannot read in /etc/app.ini on line 4</a><br>"},
        {t + " PHP Warning:  see in /srv/index.php on line 3 in /home/site/cart.php on line 8", ""},
        // Text from the log never becomes markup, in the message or in the number.
        {t + " PHP Warning:  Undefined array key \"<b>&'\" in /home/site/index.php on line 3",
         "<a href='Line#3'>3:  PHP Warning:  Undefined array key &quot;&lt;b&gt;&amp;&#39;&quot;</a><br>"},
        {t + " x in /home/site/index.php on line 3'><script>",
         "<a href='Line#3&#39;&gt;&lt;script&gt;'>3&#39;&gt;&lt;script&gt;:  x</a><br>"},
        // Nor can the number make the link name another file.
        {t + " x in /home/site/index.php on line 1@%2Fetc%2Fpasswd",
         "<a href='Line#1%40%252Fetc%252Fpasswd'>1@%2Fetc%2Fpasswd:  x</a><br>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ReportOf("/home/site/index.php", c.line), Report(c.row.empty() ? "" : c.row + "\n"));
    }
}

// Which rows are the file's own and which show the path of another file of the same name; a message too
// long for a row is cut on a character's edge and is whole in the row's title.
TEST(ErrorReportBuilderTest, RowsOfAnotherFileShowItsPathAndLongMessagesAreCut) {
    const std::string t = "[10-Jan-2024 10:00:00 UTC] PHP Warning:  ";
    const std::string a299(299, 'a'), e = "\xc3\xa9", more = "\u2026";
    std::string e300;
    for (int i = 0; i < 300; ++i)
        e300 += e;
    struct Case {
        const char* what;
        std::string file;  // the tab's file
        std::string log;
        std::string rows;
    };
    const Case cases[] = {
        {"the file, a subfolder's file of its name, a longer name, one outside its folder",
         "/home/site/index.php",
         t + "own in /home/site/index.php on line 1\n" + t +
             "sub in /home/site/sub dir/index.php on line 2\n" + t +
             "my in /home/site/myindex.php on line 3\n" + t + "far in /srv/other/index.php on line 4\n",
         "<a href='Line#1'>1:  PHP Warning:  own</a><br>\n"
         "<a href='Line#2@sub%20dir/index.php'>2: [sub dir/index.php]  PHP Warning:  sub</a><br>\n"
         "<a href='Line#3@myindex.php'>3: [myindex.php]  PHP Warning:  my</a><br>\n"
         "<a href='Line#4@/srv/other/index.php'>4: [/srv/other/index.php]  PHP Warning:  far</a><br>\n"},
        // A server's PHP writes paths from its own root: the file is the shortest that ends with the
        // server path, whichever comes first, and the others are shown from its folder.
        {"a server file", "/site/index.php",
         t + "sub in /home/anna/site/lib/index.php on line 5\n" + t +
             "own in /home/anna/site/index.php on line 6\n",
         "<a href='Line#5@lib/index.php'>5: [lib/index.php]  PHP Warning:  sub</a><br>\n"
         "<a href='Line#6'>6:  PHP Warning:  own</a><br>\n"},
        {"a server file at the server's root", "/index.php",
         t + "sub in /home/anna/lib/index.php on line 5\n" + t + "own in /home/anna/index.php on line 6\n",
         "<a href='Line#5@lib/index.php'>5: [lib/index.php]  PHP Warning:  sub</a><br>\n"
         "<a href='Line#6'>6:  PHP Warning:  own</a><br>\n"},
        {"only another file's rows", "/home/site/index.php",
         t + "sub in /home/site/lib/index.php on line 7\n",
         "<a href='Line#7@lib/index.php'>7: [lib/index.php]  PHP Warning:  sub</a><br>\n"},
        {"a path is text, not markup", "/home/site/index.php",
         t + "x in /home/site/<b>&'/index.php on line 8\n",
         "<a href='Line#8@%3Cb%3E%26%27/index.php'>8: [&lt;b&gt;&amp;&#39;/index.php]  PHP Warning:  "
         "x</a><br>\n"},
        {"300 characters stay whole, 301 are cut after the 300th", "/s/index.php",
         "[t] " + a299 + e + " in /s/index.php on line 1\n[t] " + a299 + e + "b in /s/index.php on line 2\n",
         "<a href='Line#1'>1:  " + a299 + e + "</a><br>\n<a href='Line#2' title='" + a299 + e +
             "b'>2:  " + a299 + e + more + "</a><br>\n"},
        {"characters are counted, not bytes, and a title is escaped", "/s/index.php",
         "[t] " + e300 + " in /s/index.php on line 1\n[t] " + e300 + "<b> in /s/index.php on line 2\n",
         "<a href='Line#1'>1:  " + e300 + "</a><br>\n<a href='Line#2' title='" + e300 +
             "&lt;b&gt;'>2:  " + e300 + more + "</a><br>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReportOf(c.file, c.log), Report(c.rows));
    }
}

// A pane without rows says why in a line of its own, as text.
TEST(ErrorReportBuilderTest, ANoteReportIsOneLineOfText) {
    EXPECT_EQ(ErrorReportBuilder::NoteReport("The error_log has no entries for <a>&b.php."),
              "<BODY>\n<p>The error_log has no entries for &lt;a&gt;&amp;b.php.</p>\n</BODY>\n");
}

TEST(ErrorReportBuilderTest, RowsKeepTheLogOrderAndLinesHaveNoLengthLimit) {
    const std::string longMessage(70000, 'm');
    TextBlock log;
    log.SetText("[a] first in /s/index.php on line 3\n"
                "[b] other in /s/cart.php on line 1\n"
                "[c] " +
                longMessage +
                " in /s/index.php on line 40000\n"
                "[d] first in /s/index.php on line 3\n");
    ErrorReportBuilder builder("index.php");
    builder.AddLog(log);
    EXPECT_EQ(builder.RowCount(), 3u);
    EXPECT_EQ(builder.Finish(), Report("<a href='Line#3'>3:  first</a><br>\n"
                                       "<a href='Line#40000' title='" +
                                       longMessage + "'>40000:  " + longMessage.substr(0, 300) +
                                       "\u2026</a><br>\n"
                                       "<a href='Line#3'>3:  first</a><br>\n"));

    ErrorReportBuilder empty("index.php");
    empty.AddLog(TextBlock());
    EXPECT_EQ(empty.Finish(), "<BODY>\n</BODY>\n");
}

// The log is read as TextBlock reads it line by line, whatever its breaks and wherever its text is cut
// in two pieces (an edit leaves a gap in its buffer).
TEST(ErrorReportBuilderTest, ALogGivesTheRowsOfItsLinesAsTextBlockReadsThem) {
    const std::string text = "[a] one in /s/index.php on line 1\r\n"
                             "[b] two in /s/index.php on line 2\r"
                             "[c] three in /s/index.php on line 3\n"
                             "\n"
                             "[d] four in /s/index.php on line 4\r\n"
                             "[e] five in /s/index.php:5";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        TextBlock log;
        log.SetText(text.substr(0, cut) + "#" + text.substr(cut));
        log.Erase(cut, 1);  // the gap of the buffer is here now
        ASSERT_EQ(log.Text(), text);

        ErrorReportBuilder byLine("index.php");
        for (log.MoveFirst(); !log.AtEnd();)
            byLine.AddLine(log.ReadLine());
        ErrorReportBuilder whole("index.php");
        whole.AddLog(log);
        EXPECT_EQ(byLine.RowCount(), 5u);
        EXPECT_EQ(whole.Finish(), byLine.Finish());
    }
}

namespace {

// The report of a log file read whole into a TextBlock, as a server's log is.
std::string ReportOfWholeFile(const std::string& path) {
    TextBlock log;
    EXPECT_TRUE(log.LoadFromFile(path));
    ErrorReportBuilder builder("index.php");
    builder.AddLog(log);
    return builder.Finish();
}

}  // namespace

// A local log is read a piece at a time. Whatever a piece's edge cuts (a line break, a CR LF, a
// character of several bytes, the byte-order mark), and whatever the log's character set, the rows are
// those of the log read whole.
TEST(ErrorReportBuilderTest, ALogFileReadInPiecesGivesTheRowsOfTheWholeFile) {
    const std::string utf8 = "[a] caf\xc3\xa9 \xe2\x82\xac in /s/index.php on line 1\r\n"
                             "[b] \xf0\x9f\x98\x80 two in /s/index.php on line 2\r"
                             "[c] three in /s/index.php on line 3\n"
                             "[d] four in /s/index.php:4";
    const struct {
        const char* what;
        std::string bytes;
    } logs[] = {
        {"UTF-8", utf8},
        {"UTF-8 with a byte-order mark", "\xef\xbb\xbf" + utf8},
        {"Windows-1252, decoded as any file is",
         "[a] caf\xe9 \x80 in /s/index.php on line 1\n[b] x in /s/index.php on line 2\n"},
        {"UTF-8 cut off inside a character", "[a] one in /s/index.php on line 1\n[b] \xe2\x82"},
        {"empty", ""},
    };
    const std::string path = testing::TempDir() + "error_log-pieces";
    for (const auto& log : logs) {
        SCOPED_TRACE(log.what);
        ASSERT_TRUE(SafeFile::Write(path, log.bytes).empty());
        const std::string whole = ReportOfWholeFile(path);
        for (size_t pieceSize : {1, 2, 3, 5, 64}) {
            SCOPED_TRACE("pieces of " + std::to_string(pieceSize));
            ErrorReportBuilder builder("index.php");
            EXPECT_EQ(builder.AddLogFile(path, {}, pieceSize), "");
            EXPECT_EQ(builder.Finish(), whole);
        }
    }
}

// A log that is not there, or whose reading is stopped, gives no rows and says why.
TEST(ErrorReportBuilderTest, ALogFileNotReadGivesNoRowsAndSaysWhy) {
    const std::string path = testing::TempDir() + "error_log-stopped";
    ASSERT_TRUE(
        SafeFile::Write(path, "[a] one in /s/index.php on line 1\n[b] two in /s/index.php on line 2\n")
            .empty());
    ErrorReportBuilder stopped("index.php");
    int calls = 0;
    EXPECT_NE(stopped.AddLogFile(
                  path, [&](uint64_t, uint64_t) { return ++calls < 2; }, 8),
              "");
    EXPECT_EQ(stopped.Finish(), "<BODY>\n</BODY>\n");

    ErrorReportBuilder missing("index.php");
    EXPECT_NE(missing.AddLogFile(testing::TempDir() + "no-such-error_log"), "");
    EXPECT_EQ(missing.Finish(), "<BODY>\n</BODY>\n");
}

// Beside the HTML, the rows as data for the editor's margin: each distinct row once, the paths of other
// files' rows known once the report is finished, and no more than the margin can use.
TEST(ErrorReportBuilderTest, RowsAreKeptAsDataEachOnce) {
    const std::string t = "[10-Jan-2024 10:00:00 UTC] PHP Warning:  ";
    TextBlock log;
    log.SetText(t + "own <b> in /home/anna/site/index.php on line 3\n" + t +
                "sub in /home/anna/site/lib/index.php on line 3\n" + t +
                "own <b> in /home/anna/site/index.php on line 3\n" +  // the same entry again
                t + "own <b> in /home/anna/site/index.php on line 4\n" + t +
                "boom in /home/anna/site/index.php:2'x\n");  // no number that is a line
    ErrorReportBuilder builder("/site/index.php");
    builder.AddLog(log);
    EXPECT_EQ(builder.RowCount(), 5u);
    builder.Finish();
    const std::vector<ErrorRow> rows = {{3, "PHP Warning:  own <b>", ""},
                                        {3, "PHP Warning:  sub", "lib/index.php"},
                                        {4, "PHP Warning:  own <b>", ""},
                                        {0, "PHP Warning:  boom", ""}};
    EXPECT_EQ(builder.Rows(), rows);

    // Used again, the builder keeps the rows of its new report only.
    builder.AddLine(t + "again in /home/anna/site/index.php on line 9");
    builder.Finish();
    EXPECT_EQ(builder.Rows(), (std::vector<ErrorRow>{{9, "PHP Warning:  again", ""}}));
    builder.Finish();
    EXPECT_TRUE(builder.Rows().empty());

    ErrorReportBuilder many("index.php");
    for (size_t n = 1; n <= ErrorReportBuilder::kListedRows + 5; ++n)
        many.AddLine("[t] x in /s/index.php on line " + std::to_string(n));
    EXPECT_EQ(many.RowCount(), ErrorReportBuilder::kListedRows + 5);
    EXPECT_EQ(many.Rows().size(), ErrorReportBuilder::kListedRows);
}
