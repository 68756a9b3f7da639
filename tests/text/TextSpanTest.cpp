/*
 * Exercises a movable window over a text: it is narrowed from the start or the end, split at a
 * delimiter into two further spans, and has its white space cleaned. Load comes first, or Borrow
 * when the text is to be read in place; later StartAt, EndAt and split calls work on whatever
 * window the earlier ones left. Split results are spans themselves, so they can be narrowed,
 * tidied and split again.
 */
#include "components/text/TextSpan.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextSpanTest, ErrorLogLineSplitsAroundTheFile) {
    const std::string line = "[10-Jan-2024 10:00:00 UTC] PHP Warning:  Undefined variable $x in "
                             "/home/site/public_html/index.php on line 12";
    TextSpan span;
    span.Load(line);
    // find counts from 0 and StartAt from 1, so +1 would land on the bracket itself and +2 lands
    // just past it. The space after the bracket stays in the message.
    span.StartAt(static_cast<long>(line.find(']')) + 2);
    TextSpan message, place;
    // The slash belongs to the delimiter, so the place comes back without its leading one.
    EXPECT_TRUE(span.SplitAt(" IN /", message, place));
    EXPECT_EQ(message.Text(), " PHP Warning:  Undefined variable $x");
    EXPECT_EQ(place.Text(), "home/site/public_html/index.php on line 12");
}

// Positions count from 1 and are relative to the current window, not to the loaded text.
TEST(TextSpanTest, WindowMoves) {
    struct Case {
        long start;
        long end;
        const char* window;
    };
    // The end position is the first character left out: start 4 and end 4 keep three characters,
    // "mid". A start of 0 counts as 1, an end past the text is cut to it, and a start past the 13
    // characters leaves an empty window.
    const Case cases[] = {
        {1, 100, "<a>middle</a>"},
        {0, 100, "<a>middle</a>"},
        {4, 100, "middle</a>"},
        {4, 4, "mid"},
        {4, 1, ""},
        {4, 0, ""},
        {14, 100, ""},
        {99, 2, ""},
    };
    for (const Case& c : cases) {
        TextSpan span;
        span.Load("<a>middle</a>");
        span.StartAt(c.start);
        span.EndAt(c.end);
        EXPECT_EQ(span.Text(), c.window) << c.start << ".." << c.end;
    }

    TextSpan span;
    span.Load("abcdefgh");
    span.StartAt(3);  // "cdefgh"
    span.StartAt(2);  // "defgh"
    span.EndAt(4);
    EXPECT_EQ(span.Text(), "def");
}

TEST(TextSpanTest, SplitLooksOnlyInsideTheWindow) {
    TextSpan span;
    span.Load("key=a; Path=/x; path=/y");
    span.StartAt(8);  // "Path=/x; path=/y"
    TextSpan before, after;
    EXPECT_TRUE(span.SplitAt("PATH=", before, after));
    EXPECT_EQ(before.Text(), "");
    EXPECT_EQ(after.Text(), "/x; path=/y");

    // "key" is in the loaded text but before the window. A failed split still writes both parts:
    // the whole window goes to the first and the second is emptied.
    EXPECT_FALSE(span.SplitAt("key", before, after));
    EXPECT_EQ(before.Text(), "Path=/x; path=/y");
    EXPECT_EQ(after.Text(), "");

    // The span itself may receive a part.
    EXPECT_TRUE(span.SplitAt(";", span, after));
    EXPECT_EQ(span.Text(), "Path=/x");
}

TEST(TextSpanTest, TidyAndSqueezeTouchOnlyTheWindow) {
    TextSpan span;
    span.Load("\tA\r\n\tB  \t C\t");
    span.StartAt(2);
    span.EndAt(11);  // "A\r\n\tB  \t C"
    // Tidy swaps characters one for one, so "\r\n\t" becomes three spaces and the length stays;
    // Squeeze then reduces each run to one space.
    span.Tidy();
    EXPECT_EQ(span.Text(), "A   B    C");
    span.Squeeze();
    EXPECT_EQ(span.Text(), "A B C");
    // Positions now count in the squeezed text, where B is third.
    span.StartAt(3);
    EXPECT_EQ(span.Text(), "B C");
}

TEST(TextSpanTest, DelimitersAreFoundIgnoringCaseFirstOrLast) {
    struct Case {
        const char* window;
        const char* delimiter;
        bool last;
        const char* before;  // nullptr: not found
        const char* after;
    };
    // In the overlapping rows "CaB" matches at offset 2 when searched from the front and at offset
    // 5 from the back.
    const Case cases[] = {
        {"Warning in /a/x.php on line 3", " IN /", false, "Warning", "a/x.php on line 3"},
        {"read in /etc/ini on line 4 in /a/x.php", " IN /", false, "read", "etc/ini on line 4 in /a/x.php"},
        {"read in /etc/ini on line 4 in /a/x.php", " IN /", true, "read in /etc/ini on line 4", "a/x.php"},
        {"Error IN /X In /y", " in /", true, "Error IN /X", "y"},
        {"no place in a/b", " IN /", false, nullptr, nullptr},
        {"no place in a/b", " IN /", true, nullptr, nullptr},
        {"abcABCabc", "CaB", false, "ab", "Cabc"},  // letters only
        {"abcABCabc", "CaB", true, "abcAB", "c"},
        {" IN /", " IN /", true, "", ""},
        {"IN /", " IN /", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " / " + c.delimiter);
        TextSpan span, before, after;
        span.Load(c.window);
        const bool found =
            c.last ? span.SplitAtLast(c.delimiter, before, after) : span.SplitAt(c.delimiter, before, after);
        EXPECT_EQ(found, c.before != nullptr);
        EXPECT_EQ(before.Text(), c.before ? c.before : c.window);
        EXPECT_EQ(after.Text(), c.after ? c.after : "");
    }
}

TEST(TextSpanTest, PartsKeepTheirTextAfterTheSpanGoesAndPositionsPassSixteenBits) {
    TextSpan before, after;
    {
        TextSpan span;
        // The last ten b's start at offset 79995 of the loaded text, beyond what sixteen bits can
        // hold.
        span.Load(std::string(40000, 'a') + " in /" + std::string(40000, 'b') + "|end");
        span.StartAt(39999);  // "aa in /bbb...|end"
        EXPECT_TRUE(span.SplitAt(" IN /", before, after));
        // Reloading the span, and then its destruction, must leave the parts as they were.
        span.Load("something else");
    }
    EXPECT_EQ(before.Text(), "aa");
    after.StartAt(39991);
    EXPECT_EQ(after.Text(), "bbbbbbbbbb|end");
    after.EndAt(11);
    EXPECT_EQ(after.Text(), "bbbbbbbbbb");

    // A borrowed text is read where it lies.
    const std::string line = "[t] message in /site/index.php";
    TextSpan borrowed;
    borrowed.Borrow(line);
    EXPECT_TRUE(borrowed.SplitAt(" in /", before, after));
    // Comparing addresses rather than text proves that the split copied nothing.
    EXPECT_EQ(after.View().data(), line.data() + line.find("site"));
    after.Tidy();  // changes a copy, never the borrowed text
    EXPECT_EQ(line, "[t] message in /site/index.php");
}
