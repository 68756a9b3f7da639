// The record of the last session's tabs, the places of carets in a text, and the list of recent files.
#include "components/session/SessionRecord.h"
#include "components/session/RecentFiles.h"
#include "components/session/TextPlace.h"
#include "components/text/TextBlock.h"

#include <gtest/gtest.h>

namespace {
SessionRecord ThreeTabs() {
    SessionRecord record;
    record.tabs.push_back({{"/home/anna/site/index.php", false, ""}, 12, 4, 3, false});
    // Names that would break a line-based record if written as they are.
    record.tabs.push_back({{"/home/anna/odd\nname\\x=y.txt", false, ""}, 1, 1, 1, true});
    record.tabs.push_back(
        {{"sftp://anna@example.org:2222/htdocs/a b.php", true, "Our [site]"}, 2, 9, 1, false});
    return record;
}
}  // namespace

TEST(SessionRecord, ComesBackAsItWasWritten) {
    const SessionRecord record = ThreeTabs();
    const SessionRecord back = SessionRecord::FromText(record.ToText());
    EXPECT_EQ(back.tabs, record.tabs);
    EXPECT_EQ(back.Current(), 2u);
}

TEST(SessionRecord, ADamagedOrMissingRecordKeepsWhatCanBeReadAndNeverFails) {
    const std::string whole = ThreeTabs().ToText();
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> files;
        size_t current;
    } cases[] = {
        {"missing", "", {}, 0},
        {"not a record at all", std::string("\0\x01\xff[[=\n=\n[tab\n", 12), {}, 0},
        {"cut in the middle of the second tab's file",
         whole.substr(0, whole.find("odd") + 2),
         {"/home/anna/site/index.php", "/home/anna/od"},
         0},
        {"a tab without its file, bad numbers, unknown keys, CRLF",
         "[tab]\r\nline=7\r\n\r\n[tab]\r\nfile=/a.txt\r\nline=-3\r\ncolumn=x\r\ncolour=red\r\ncurrent=1\r\n"
         "[tab]\r\nfile=/b.txt\r\ncurrent=1\r\n",
         {"/a.txt", "/b.txt"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SessionRecord record = SessionRecord::FromText(c.text);
        std::vector<std::string> files;
        for (const SessionTab& tab : record.tabs) {
            files.push_back(tab.file.path);
            EXPECT_GE(tab.line, 1);
            EXPECT_GE(tab.column, 1);
            EXPECT_GE(tab.firstLine, 1);
        }
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(record.Current(), c.current);
    }
}

TEST(TextPlace, LinesBreakAtLfCrlfAndCrAndColumnsCountCharacters) {
    TextBlock text;
    // Line 2 holds "é" (two bytes) before "x", line 3 a NUL between "c" and "d"; line 4 is empty and ends
    // the text.
    text.SetText(std::string("ab\r\n\xC3\xA9x\rc\0d\n", 12));
    struct Case {
        size_t position;
        LinePlace place;
    } cases[] = {{0, {1, 1}}, {2, {1, 3}},  {4, {2, 1}},  {6, {2, 2}}, {7, {2, 3}},
                 {8, {3, 1}}, {10, {3, 3}}, {11, {3, 4}}, {12, {4, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const LinePlace place = PlaceOf(text, c.position);
        EXPECT_EQ(place.line, c.place.line);
        EXPECT_EQ(place.column, c.place.column);
        EXPECT_EQ(PositionOf(text, c.place), c.position);
    }
    // A column past the line's end is its end; a line the text does not have is nowhere.
    EXPECT_EQ(PositionOf(text, {1, 40}), 2u);
    EXPECT_EQ(PositionOf(text, {5, 1}), std::nullopt);
}

TEST(RecentFiles, NewestFirstEachOnceAndNoMoreThanTen) {
    RecentFiles recent;
    for (int n = 1; n <= 12; ++n)
        recent.Add({"/f" + std::to_string(n), false, ""});
    recent.Add({"/f5", false, ""});
    ASSERT_EQ(recent.Files().size(), RecentFiles::Limit);
    EXPECT_EQ(recent.Files()[0].path, "/f5");
    EXPECT_EQ(recent.Files()[1].path, "/f12");
    EXPECT_EQ(recent.Files()[9].path, "/f3");
    recent.Remove("/f12");
    EXPECT_EQ(recent.Files()[1].path, "/f11");
    // Read back from settings: the same order, duplicates and blanks gone.
    const RecentFiles read({{"/a", false, ""}, {"", false, ""}, {"/b", true, "site"}, {"/a", false, ""}});
    ASSERT_EQ(read.Files().size(), 2u);
    EXPECT_EQ(read.Files()[0].path, "/a");
    EXPECT_EQ(read.Files()[1].site, "site");
}
