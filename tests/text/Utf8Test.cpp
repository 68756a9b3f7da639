#include "components/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8Test, WellFormedSequencesOnly) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII, longer than one word of eight", true},
        {"caf\xC3\xA9 5\xE2\x82\xAC \xF0\x9D\x84\x9E", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last there is
        {"\xEF\xBB\xBF", true},       // a byte-order mark is a character too
        {"\xC0\x80", false},          // overlong NUL
        {"\xC1\xBF", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", false},  // overlong four-byte form
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false},  // no such lead byte
        {"\x80", false},              // a continuation on its own
        {"caf\xC3", false},           // cut short at the end
        {"\xE2\x82x", false},         // cut short by another character
        {"eight ok\xFF and then a bad byte", false},
        {"a word of ASCII then \xE2\x82\xAC, then ASCII again and \xED\xBF\xBF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8::IsValid(c.bytes), c.valid) << c.bytes;
}

// A piece read from a file may end inside a character; those bytes wait for the next piece.
TEST(Utf8Test, UnfinishedTailOfAPiece) {
    struct Case {
        std::string piece;
        size_t tail;
    };
    const Case cases[] = {
        {"", 0},     {"abc", 0},           {"ab\xC3", 1},           {"ab\xC3\xA9", 0},       {"\xE2\x82", 2},
        {"\xE2", 1}, {"x\xF0\x9D\x84", 3}, {"\xF0\x9D\x84\x9E", 0}, {"\x80\x80\x80\x80", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8::UnfinishedTail(c.piece), c.tail) << c.piece;
}
