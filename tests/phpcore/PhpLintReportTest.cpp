// What PHP's syntax check printed, read as rows: the output of a real "php -l" in each of the shapes
// PHP's settings give it, a clean file, and output that is none of them.
#include "components/php/PhpLintReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The path the check was run on, as PHP repeats it in its messages. The report is given it so that
// it can put the tab's name in its place.
constexpr const char* kChecked = "/tmp/penwick-check-Ab3xYz.php";

// Ends every line with a break, the last included; an empty string gives the blank line PHP prints
// before an error it displays.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Adds the file the way PHP does, between the message and its line number.
std::string At(const std::string& text) {
    return text + " in " + kChecked;
}

}  // namespace

TEST(PhpLintReportTest, TheCheckOutputGivesItsVerdictAndErrors) {
    using V = PhpLintReport::Verdict;
    const std::string parsing = std::string("Errors parsing ") + kChecked;
    const std::string unexpected = "syntax error, unexpected token \";\"";
    struct Case {
        const char* what;
        std::string output;
        V verdict;
        std::vector<ErrorRow> errors;
        // The first line of output that fits no known shape. It is empty whenever the verdict is
        // Errors or Clean, and also when there was no output at all.
        std::string unrecognised;
    };
    const Case cases[] = {
        // Captured from php -l 8.2 over a temporary file, as the check runs it.
        {"logged to the error stream",
         Lines({"PHP Parse error:  " + At(unexpected) + " on line 3", parsing}),
         V::Errors,
         {{3, unexpected, {}}},
         ""},
        {"shown on the output (php -n)",
         Lines({"", "Parse error: " + At(unexpected) + " on line 3", parsing}),
         V::Errors,
         {{3, unexpected, {}}},
         ""},
        {"both shown and logged: each error once",
         Lines({"PHP Parse error:  " + At(unexpected) + " on line 3", "",
                "Parse error: " + At(unexpected) + " on line 3", parsing}),
         V::Errors,
         {{3, unexpected, {}}},
         ""},
        {"a message that names a line of its own",
         Lines({"PHP Parse error:  " + At("Unclosed '{' on line 2") + " on line 4", parsing}),
         V::Errors,
         {{4, "Unclosed '{' on line 2", {}}},
         ""},
        {"another kind keeps its name, and the file's path is the tab's name",
         Lines({"PHP Fatal error:  " +
                    At("Cannot redeclare f() (previously declared in " + std::string(kChecked) + ":2)") +
                    " on line 3",
                parsing}),
         V::Errors,
         {{3, "Fatal error: Cannot redeclare f() (previously declared in page.php:2)", {}}},
         ""},
        {"CR LF breaks, and a check that names the file another way",
         "PHP Parse error:  x in ./copy.php on line 7\r\nErrors parsing ./copy.php\r\n",
         V::Errors,
         {{7, "x", {}}},
         ""},
        {"errors said but not where",
         Lines({parsing}),
         V::Errors,
         {{0, "the file has errors; the check did not say where", {}}},
         ""},
        {"clean", Lines({std::string("No syntax errors detected in ") + kChecked}), V::Clean, {}, ""},
        // Output of no known shape: the first line is kept, naming the tab's file.
        {"the file could not be read",
         Lines({std::string("Could not open input file: ") + kChecked}),
         V::Unknown,
         {},
         "Could not open input file: page.php"},
        {"errors as HTML are not read",
         "<b>Parse error</b>:  x in <b>/t.php</b> on line <b>3</b><br />\n",
         V::Unknown,
         {},
         "<b>Parse error</b>:  x in <b>/t.php</b> on line <b>3</b><br />"},
        {"a line number that is none",
         Lines({"PHP Parse error:  x in /t.php on line 3a", "Warning: y"}),
         V::Unknown,
         {},
         "PHP Parse error:  x in /t.php on line 3a"},
        {"nothing at all", "", V::Unknown, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path and the tab's name are passed separately because messages can hold the path in
        // their text, as the redeclared function's does, and the user should read page.php there.
        const PhpLintReport report(c.output, kChecked, "page.php");
        EXPECT_EQ(report.GetVerdict(), c.verdict);
        // Compares whole rows in order, so an error that is both logged and displayed fails here
        // if it gives two rows.
        EXPECT_EQ(report.Errors(), c.errors);
        EXPECT_EQ(report.Unrecognised(), c.unrecognised);
    }
}

TEST(PhpLintReportTest, PaneRowsLinkTheirLinesAndShowMessagesAsText) {
    EXPECT_EQ(PhpLintReport::PaneRows({{3, "unexpected token \"<\" & more", {}},
                                       {0, "the file has errors; the check did not say where", {}}}),
              "<a href='Line#3'>Syntax check: 3: unexpected token &quot;&lt;&quot; &amp; more</a><br>\n"
              "Syntax check: the file has errors; the check did not say where<br>\n");
    // No errors give no text at all, not even a heading or a break.
    EXPECT_EQ(PhpLintReport::PaneRows({}), "");
}
