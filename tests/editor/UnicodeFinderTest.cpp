// Search texts outside ASCII: found whatever their case, at their place in the UTF-8 bytes, also where a
// match runs across the seam between two slices.
#include "components/editor/UnicodeFinder.h"

#include <gtest/gtest.h>

#include <string>

TEST(UnicodeFinder, FindsTheFirstMatchInTheTextsBytesWhateverTheCase) {
    constexpr size_t kNone = TextMatch::kNotFound;
    struct Case {
        const char* needle;
        std::string text;
        size_t from;
        size_t position, length;
    } cases[] = {
        {"café", "un CAFÉ, un café", 0, 3, 5},
        {"café", "un CAFÉ, un café", 7, 13, 5},  // from inside É: on from the character after it
        {"Café", "日本語 café", 0, 10, 5},
        {"münchen", "Grüße aus MÜNCHEN", 0, 12, 8},
        {"é", "cafe", 0, kNone, 0},
        {"日本", "<span>日本語</span>", 0, 6, 6},
    };
    for (const Case& c : cases) {
        UnicodeFinder finder(QString::fromUtf8(c.needle));
        const TextMatch match = finder.Find(c.text, c.from, c.text.size());
        EXPECT_EQ(match.position, c.position) << c.needle << " in " << c.text;
        if (match.Found()) {
            EXPECT_EQ(match.length, c.length) << c.needle;
        }
    }
}

TEST(UnicodeFinder, MatchesAcrossTheSeamOfSlicesAndStopsWhenTold) {
    constexpr size_t kSlice = SlicedSearch::kSliceBytes;
    for (const size_t at : {kSlice - 3, kSlice - 1, kSlice}) {
        std::string text(kSlice + 100, 'x');
        text.replace(at, 6, "ÉCLAIR");  // É is two bytes: the slice's end may fall inside it
        EXPECT_EQ(UnicodeFinder(QStringLiteral("éclair")).Find(text, 0, text.size()).position, at) << at;
    }
    int reports = 0;
    UnicodeFinder stopped(QStringLiteral("éclair"), [&](uint64_t, uint64_t) { return ++reports < 1; });
    const std::string text(2 * kSlice, 'x');
    EXPECT_FALSE(stopped.Find(text + "éclair", 0, text.size() + 7).Found());
    EXPECT_TRUE(stopped.Cancelled());
    EXPECT_EQ(reports, 1);
}
