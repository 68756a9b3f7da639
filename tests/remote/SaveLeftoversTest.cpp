// A save removes the temporary copies that an earlier save of the same file left behind (Penwick killed on
// the way), and nothing else: not the user's own files that look alike, not the copy of a save that is
// still running (a colleague's, or another window's).
#include "RemoteSessionTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Leftover {
    const char* what;
    std::string name;
    int folderMode;  // a folder holding a copy, as FTP saves make theirs; 0: a file
    bool old;        // untouched for two days, else just now
    bool removedOverFtp, removedOverSftp;
};

class SaveLeftovers : public testing::TestWithParam<Protocol> {};

TEST_P(SaveLeftovers, OnlyOldCopiesOfOursGo) {
    const std::vector<Leftover> table = {
        {"the user's own backup", ".index.php.penwick-backup", 0, true, false, false},
        {"another file's copy", ".other.php.penwick-save-0123456789abcdef", 0, true, false, false},
        {"a save still running", ".index.php.penwick-save-1111111111111111", 0, false, false, false},
        {"a killed save's copy", ".index.php.penwick-save-2222222222222222", 0, true, true, true},
        {"a save still running, in its folder", ".index.php.penwick-save-3333333333333333", 0700, false,
         false, false},
        {"a killed save's folder", ".index.php.penwick-save-4444444444444444", 0700, true, true, false},
        {"a folder of the user's", ".index.php.penwick-save-5555555555555555", 0755, true, false, false},
    };
    LoopbackSite site(GetParam());
    site.WriteLocal("index.php", "<?php // old", 0640);
    const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    std::vector<std::string> kept = {"index.php"};
    for (const Leftover& row : table) {
        const std::string path = site.LocalPath(row.name);
        if (row.folderMode) {
            fs::create_directory(path);
            site.WriteLocal(row.name + "/index.php", "<?php // half of it", 0640);
            if (row.old) fs::last_write_time(path + "/index.php", twoDaysAgo);
            fs::permissions(path, fs::perms(row.folderMode));
        } else {
            site.WriteLocal(row.name, "<?php // half of it", 0640);
        }
        if (row.old) fs::last_write_time(path, twoDaysAgo);
        if (!(GetParam() == Protocol::Sftp ? row.removedOverSftp : row.removedOverFtp))
            kept.push_back(row.name);
    }
    site.NewSession()->Upload(site.ServerPath("index.php"), "<?php // new");

    EXPECT_EQ(site.ReadLocal("index.php"), "<?php // new");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(site.LocalNames(), kept);
}

INSTANTIATE_TEST_SUITE_P(Protocols, SaveLeftovers, testing::Values(Protocol::Ftp, Protocol::Sftp),
                         [](const testing::TestParamInfo<Protocol>& info) {
                             return ProtocolName(info.param);
                         });

}  // namespace
