// Reading the long listings SFTP servers send: names with spaces (even leading ones), links, set-id bits,
// both forms of date. No server needed.
#include "components/remote/RemoteListing.h"

#include <gtest/gtest.h>

namespace {

// 2024-06-15 12:00 UTC: dates without a year fall in the half year before.
constexpr int64_t kNow = 1718452800;

TEST(RemoteSessionListingTest, LinesReadAsEntries) {
    const struct {
        const char* line;
        const char* name;
        bool isFolder, isLink;
        uint64_t size;
        int permissions;
        int64_t modified;
        const char* linkTarget = "";
    } cases[] = {
        {"-rw-r--r--    1 anna     www          1234 Jun  1 09:30 index.php", "index.php", false, false, 1234,
         0644, 1717234200},
        {"drwxr-xr-x    2 anna     www          4096 Jan  1  2020 old site", "old site", true, false, 4096,
         0755, 1577836800},
        {"-rw-------    1 anna     www             7 Dec 24 18:00  two  spaces .txt", " two  spaces .txt",
         false, false, 7, 0600, 1703440800},
        {"lrwxrwxrwx    1 anna     www            11 Jun 10 08:00 public_html -> www", "public_html", false,
         true, 11, 0777, 1718006400, "www"},
        {"-rwsrwsrwt    1 root     root     18446744073709551615 Jun 10 08:00 setid", "setid", false, false,
         18446744073709551615ull, 07777, 1718006400},
        {"-rw-r--r--    1 1000     1000            0 Feb 29 23:59 caf\xc3\xa9 #1.html", "caf\xc3\xa9 #1.html",
         false, false, 0, 0644, 1709251140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RemoteListedEntry listed;
        ASSERT_TRUE(RemoteListing::ParseLine(c.line, kNow, listed));
        EXPECT_EQ(listed.entry.name, c.name);
        EXPECT_EQ(listed.entry.isFolder, c.isFolder);
        EXPECT_EQ(listed.isLink, c.isLink);
        EXPECT_EQ(listed.entry.isLink, c.isLink);
        EXPECT_EQ(listed.entry.linkTarget, c.linkTarget);
        EXPECT_EQ(listed.entry.size, c.size);
        EXPECT_EQ(listed.permissions, c.permissions);
        EXPECT_EQ(listed.entry.modified, c.modified);
    }
}

TEST(RemoteSessionListingTest, OtherLinesAreNotEntries) {
    for (const char* line :
         {"", "total 12", "-rw-r--r-- 1 anna www 12 Jun  1 09:30", "-rw-r--r-- 1 anna www 12 Jun  1 09:30 ",
          "?rw-r--r-- 1 anna www 12 Jun  1 09:30 a", "-rw-r--r-- 1 anna www big Jun  1 09:30 a",
          "-rwxrwxrwq 1 anna www 12 Jun  1 09:30 a",
          // a link whose name is all arrow and target would be a blank row standing for the folder itself
          "lrwxrwxrwx 1 anna www 12 Jun  1 09:30  -> target"}) {
        RemoteListedEntry listed;
        EXPECT_FALSE(RemoteListing::ParseLine(line, kNow, listed)) << line;
    }
}

TEST(RemoteSessionListingTest, DatesWithoutAYearNeverLieInTheFuture) {
    EXPECT_EQ(RemoteListing::Time("Jun 15 11:00", kNow), kNow - 3600);
    EXPECT_EQ(RemoteListing::Time("Jun 17 11:00", kNow), 1686999600);  // 2023
    EXPECT_EQ(RemoteListing::Time("Xyz 15 11:00", kNow), -1);
    EXPECT_EQ(RemoteListing::Time("Jun 15 99999999999", kNow), -1);
}

TEST(RemoteSessionListingTest, FoldersComeFirstThenNamesWithoutRegardToCase) {
    std::vector<RemoteEntry> entries = {
        {"b.txt", false}, {"Zeta", true}, {"A.txt", false}, {"alpha", true}, {"a.txt", false}};
    RemoteListing::Sort(entries);
    std::vector<std::string> names;
    for (const RemoteEntry& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Zeta", "A.txt", "a.txt", "b.txt"}));
}

}  // namespace
