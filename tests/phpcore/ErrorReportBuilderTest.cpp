// The Errors pane's report from hand-written log lines: the shapes PHP does not write itself, what is
// escaped, and lines broken and pieced together as a TextBlock holds them.
#include "components/php/ErrorReportBuilder.h"
#include "components/text/SafeFile.h"
#include "components/text/TextBlock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ReportOf(const std::string& fileName, const std::string& line) {
    ErrorReportBuilder builder(fileName);
    builder.AddLine(line);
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
        // Only the end of the path is compared, with the letter case of the name.
        {t + " W in /home/site/admin/index.php on line 9", "<a href='Line#9'>9:  W</a><br>"},
        {t + " W in /home/site/myindex.php on line 4", "<a href='Line#4'>4:  W</a><br>"},
        {t + " W in /home/site/index.php.bak on line 4", ""},
        {t + " W in /home/site/INDEX.PHP on line 4", ""},
        {t + " W in /home/site/cart.php on line 2", ""},
        // The place marker in any letter case; the message is taken as it stands, brackets included.
        {t + " Warning IN /home/site/index.php on line 6", "<a href='Line#6'>6:  Warning</a><br>"},
        {"[t]x]y in /index.php on line 1", "<a href='Line#1'>1: x]y</a><br>"},
        // A message that names a path and a line of its own keeps them; the entry's place comes last.
        {t + " PHP Warning:  cannot read in /etc/app.ini on line 4 in /home/site/index.php on line 7",
         "<a href='Line#7'>7:  PHP Warning:  cannot read in /etc/app.ini on line 4</a><br>"},
        {t + " PHP Warning:  see in /srv/index.php on line 3 in /home/site/cart.php on line 8", ""},
        // Text from the log never becomes markup, in the message or in the number.
        {t + " PHP Warning:  Undefined array key \"<b>&'\" in /home/site/index.php on line 3",
         "<a href='Line#3'>3:  PHP Warning:  Undefined array key &quot;&lt;b&gt;&amp;&#39;&quot;</a><br>"},
        {t + " x in /home/site/index.php on line 3'><script>",
         "<a href='Line#3&#39;&gt;&lt;script&gt;'>3&#39;&gt;&lt;script&gt;:  x</a><br>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ReportOf("index.php", c.line), Report(c.row.empty() ? "" : c.row + "\n"));
    }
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
                                       "<a href='Line#40000'>40000:  " +
                                       longMessage +
                                       "</a><br>\n"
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
