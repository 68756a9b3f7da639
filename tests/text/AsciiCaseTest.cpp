#include "components/text/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

// Only A-Z fold: bytes of UTF-8 characters and the punctuation next to the letters stay as they are,
// whatever the locale.
TEST(AsciiCaseTest, FoldsAsciiLettersOnly) {
    EXPECT_EQ(AsciiLowered("Index.PHP @[`{ \xC3\x89t\xC3\xA9"), "index.php @[`{ \xC3\x89t\xC3\xA9");

    struct Case {
        std::string a;
        std::string b;
        int order;  // the sign CompareIgnoringCase answers; 0 means the same
    };
    const Case cases[] = {
        {"Extension", "EXTENSION", 0},
        {"", "", 0},
        {"a", "B", -1},
        {"B", "a", 1},
        {"ab", "AB c", -1},
        {"@", "`", -1},                // next to the letters, not letters
        {"\xC3\x89", "\xC3\xA9", -1},  // É and é differ: not ASCII
        {"z", "\xC3\xA9", -1},         // bytes compare as unsigned
    };
    for (const Case& c : cases) {
        const int order = CompareIgnoringCase(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
    }
}
