// What Penwick makes of the entries libcurl reads from an FTP listing: kinds, sizes, modes, both forms of
// date; where a link's target lies and what it points to. No server needed.
#include "components/remote/RemoteListing.h"

#include <gtest/gtest.h>

namespace {

// 2024-06-15 12:00 UTC: dates without a year fall in the half year before.
constexpr int64_t kNow = 1718452800;

TEST(RemoteSessionListingTest, EntriesAreTakenAsLibcurlReadThem) {
    const struct {
        curlfiletype type;
        const char* target;
        const char* time;
        unsigned int flags;
        curl_off_t size;
        unsigned int perm;
        bool isFolder, isLink, targetKnown;
        uint64_t expectedSize;
        int permissions;
        int64_t modified;
    } cases[] = {
        {CURLFILETYPE_FILE, nullptr, "Jun  1 09:30", CURLFINFOFLAG_KNOWN_SIZE | CURLFINFOFLAG_KNOWN_PERM,
         1234, 0644, false, false, true, 1234, 0644, 1717234200},
        {CURLFILETYPE_DIRECTORY, nullptr, "Jan  1  2020", CURLFINFOFLAG_KNOWN_PERM, 4096, 0100755, true,
         false, true, 0, 0755, 1577836800},
        // A link's size is the length of the path it holds: not the size of what it points to.
        {CURLFILETYPE_SYMLINK, "www", "Jun 10 08:00", CURLFINFOFLAG_KNOWN_SIZE | CURLFINFOFLAG_KNOWN_PERM, 3,
         0777, false, true, false, 0, 0777, 1718006400},
        {CURLFILETYPE_FILE, nullptr, nullptr, 0, 99, 0, false, false, true, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time ? c.time : "no time");
        char name[] = "entry";
        curl_fileinfo file{};
        file.filename = name;
        file.filetype = c.type;
        file.flags = c.flags;
        file.size = c.size;
        file.perm = c.perm;
        file.strings.target = const_cast<char*>(c.target);
        file.strings.time = const_cast<char*>(c.time);
        const RemoteListedEntry listed = RemoteListing::FromCurl(file, kNow);
        EXPECT_EQ(listed.entry.name, "entry");
        EXPECT_EQ(listed.entry.isFolder, c.isFolder);
        EXPECT_EQ(listed.entry.isLink, c.isLink);
        EXPECT_EQ(listed.isLink, c.isLink);
        EXPECT_EQ(listed.entry.targetKnown, c.targetKnown);
        EXPECT_EQ(listed.entry.linkTarget, c.target ? c.target : "");
        EXPECT_EQ(listed.entry.size, c.expectedSize);
        EXPECT_EQ(listed.permissions, c.permissions);
        EXPECT_EQ(listed.entry.modified, c.modified);
    }
}

TEST(RemoteSessionListingTest, LinkTargetsArePlacedFromTheLinksFolder) {
    const struct {
        const char* target;
        const char* folder;
        const char* name;
    } cases[] = {
        {"www", "/site/", "www"},
        {"releases/2/index.php", "/site/releases/2/", "index.php"},
        {"releases/", "/site/releases/", ""},
        {"releases//", "/site/releases/", ""},
        {"..", "/site/../", ""},
        {"../shared/x.php", "/site/../shared/", "x.php"},
        // A path on the server's disk, which a login may see under another name.
        {"/var/www", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const LinkTargetPlace place = RemoteListing::PlaceOf("/site/", c.target);
        EXPECT_EQ(place.folder, c.folder) << c.target;
        EXPECT_EQ(place.name, c.name) << c.target;
    }
}

TEST(RemoteSessionListingTest, ALinkTakesWhatItPointsToFromTheTargetsFolder) {
    std::vector<RemoteListedEntry> folder(3);
    folder[0].entry = {"docs", true, 4096, -1, false, ""};
    folder[1].entry = {"page.php", false, 321, -1, false, ""};
    folder[2].entry = {"again", false, 0, -1, true, "page.php", false};
    folder[2].isLink = true;
    const struct {
        const char* name;
        bool targetKnown, isFolder;
        uint64_t size;
    } cases[] = {
        {"docs", true, true, 0},      {"page.php", true, false, 321},
        {"", true, true, 0},           // a folder by its form
        {"gone.php", true, false, 0},  // a link to nothing
        {"again", false, false, 0},    // a link to a link: the server follows it when it is opened
    };
    for (const auto& c : cases) {
        RemoteEntry link{"link", false, 7, -1, true, "whatever", false};
        RemoteListing::Resolve(link, c.name, RemoteListing::IndexOf(folder));
        EXPECT_EQ(link.targetKnown, c.targetKnown) << c.name;
        EXPECT_EQ(link.isFolder, c.isFolder) << c.name;
        EXPECT_EQ(link.size, c.size) << c.name;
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
