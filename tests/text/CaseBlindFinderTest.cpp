#include "components/text/CaseBlindFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::literals;

namespace {
constexpr size_t kNone = CaseBlindFinder::kNotFound;
constexpr size_t kSlice = CaseBlindFinder::kSliceBytes;
}  // namespace

TEST(CaseBlindFinderTest, FindsTheFirstMatchStartingInTheRangeWhateverTheCase) {
    struct Case {
        const char* needle;
        std::string_view text;
        size_t from, to;
        size_t position, length;
    } cases[] = {
        {"needle", "hay NEEDLE hay needle", 0, 100, 4, 6},
        {"needle", "hay NEEDLE hay needle", 5, 100, 15, 6},
        {"NeEdLe", "hay needle", 0, 100, 4, 6},
        {"needle", "hay needle", 0, 5, 4, 6},  // starts in the range, ends past it
        {"needle", "hay needle", 0, 4, kNone, 0},
        {"needle", "hay needl", 0, 100, kNone, 0},
        {"[x]", "a [X] b", 0, 100, 2, 3},  // no letters to fold
        {"e", "café", 0, 100, kNone, 0},   // é is no e
        {"fe", "café", 0, 100, kNone, 0},
        {"caf", "CAFÉ", 0, 100, 0, 3},
        {"kelvin", "1 \u212Aelvin", 0, 100, 2, 8},  // KELVIN SIGN folds to k
        {"ks", "\u212A\u017F k", 0, 100, 0, 5},     // and LONG S to s
        {"kelvin", "1 \u212A", 0, 100, kNone, 0},
        {"@", "a\0@"sv, 0, 100, 2, 1},  // a NUL in the text ends nothing
    };
    for (const Case& c : cases) {
        CaseBlindFinder finder(c.needle);
        ASSERT_TRUE(finder.Handles()) << c.needle;
        const CaseBlindFinder::Match match = finder.Find(c.text, c.from, c.to);
        EXPECT_EQ(match.position, c.position) << c.needle << " in " << std::string(c.text);
        if (match.Found()) {
            EXPECT_EQ(match.length, c.length) << c.needle << " in " << std::string(c.text);
        }
    }
}

// A large text is searched a slice at a time: a match across the seam between two slices is found once,
// at its place, and a character that folds in one slice changes nothing in the others.
TEST(CaseBlindFinderTest, MatchesAcrossTheSeamsOfSlices) {
    for (const size_t at : {kSlice - 3, kSlice - 1, kSlice, 2 * kSlice - 6}) {
        std::string text(2 * kSlice + 100, 'x');
        text.replace(10, 3, "\u212A");  // KELVIN SIGN: the first slice is matched a character at a time
        text.replace(at, 6, "NeeDle");
        CaseBlindFinder finder("needle");
        const CaseBlindFinder::Match match = finder.Find(text, 0, text.size());
        EXPECT_EQ(match.position, at);
        EXPECT_EQ(match.length, 6u);
        EXPECT_EQ(finder.Find(text, at + 1, text.size()).position, kNone) << at;
    }
}

TEST(CaseBlindFinderTest, ReportsEachSliceAndStopsWhenTheProgressSaysSo) {
    const std::string text(3 * kSlice + 10, 'x');
    std::vector<uint64_t> told;
    CaseBlindFinder all(
        "needle",
        [&](uint64_t done, uint64_t total) {
            told.push_back(done);
            EXPECT_EQ(total, 7u);
            return true;
        },
        7);
    EXPECT_FALSE(all.Find(text, 0, 2 * kSlice).Found());
    EXPECT_FALSE(all.Find(text, 2 * kSlice, text.size()).Found());  // a second range counts on
    EXPECT_FALSE(all.Cancelled());
    EXPECT_EQ(told, (std::vector<uint64_t>{kSlice, 2 * kSlice, 3 * kSlice, 3 * kSlice + 10}));

    int calls = 0;
    CaseBlindFinder stopped("needle", [&](uint64_t, uint64_t) { return ++calls < 2; });
    EXPECT_FALSE(stopped.Find(text + "needle", 0, text.size() + 6).Found());
    EXPECT_TRUE(stopped.Cancelled());
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(stopped.Find(text + "needle", 0, text.size() + 6).Found()) << "stays stopped";
}

TEST(CaseBlindFinderTest, LeavesSearchTextsOutsideAsciiToTheEditor) {
    EXPECT_FALSE(CaseBlindFinder("").Handles());
    EXPECT_FALSE(CaseBlindFinder("café").Handles());
    EXPECT_FALSE(CaseBlindFinder("café").Find("CAFÉ café", 0, 9).Found());
    EXPECT_TRUE(CaseBlindFinder(" \t~").Handles());
}
