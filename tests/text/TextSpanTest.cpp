#include "components/text/TextSpan.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextSpanTest, ErrorLogLineSplitsAroundTheFile) {
    const std::string line = "[10-Jan-2024 10:00:00 UTC] PHP Warning:  Undefined variable $x in "
                             "/home/site/public_html/index.php on line 12";
    TextSpan span;
    span.Load(line);
    span.StartAt(static_cast<long>(line.find(']')) + 2);
    TextSpan message, place;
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
    span.StartAt(3); // "cdefgh"
    span.StartAt(2); // "defgh"
    span.EndAt(4);
    EXPECT_EQ(span.Text(), "def");
}

TEST(TextSpanTest, SplitLooksOnlyInsideTheWindow) {
    TextSpan span;
    span.Load("key=a; Path=/x; path=/y");
    span.StartAt(8); // "Path=/x; path=/y"
    TextSpan before, after;
    EXPECT_TRUE(span.SplitAt("PATH=", before, after));
    EXPECT_EQ(before.Text(), "");
    EXPECT_EQ(after.Text(), "/x; path=/y");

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
    span.EndAt(11); // "A\r\n\tB  \t C"
    span.Tidy();
    EXPECT_EQ(span.Text(), "A   B    C");
    span.Squeeze();
    EXPECT_EQ(span.Text(), "A B C");
    span.StartAt(3);
    EXPECT_EQ(span.Text(), "B C");
}
