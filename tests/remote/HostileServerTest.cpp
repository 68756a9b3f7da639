// Servers that try to hold Penwick up: a download that never ends, a folder of thousands of links, a
// listing that trickles in. Each is stopped, at a cost that does not grow with what the server makes up.
#include "RemoteSessionTest.h"

#include "components/base/Failure.h"
#include "components/text/TextSizeLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A download without end, of a file whose size the server will not tell, stops at the limit and says why,
// and the session goes on serving other files. The FTP server sends for ever; over SFTP the file is a device
// that never ends.
TEST(HostileServerTest, AnEndlessDownloadStopsAtTheLimitAndSaysWhy) {
    FtpRules endless;
    endless.endlessFile = "endless.log";
    for (const Protocol protocol : {Protocol::Ftp, Protocol::Sftp}) {
        SCOPED_TRACE(ProtocolName(protocol));
        LoopbackSite site(protocol, endless);
        site.WriteLocal("endless.log", "the listing shows a small file\n");
        site.WriteLocal("small.php", "<?php\n");
        const std::string path = protocol == Protocol::Ftp ? site.ServerPath("endless.log") : "/dev/zero";
        std::unique_ptr<RemoteSession> session = site.NewSession();
        constexpr uint64_t kLimit = 1 << 20;
        session->SetDownloadLimit(kLimit);
        const Clock::time_point start = Clock::now();
        try {
            session->Download(path);
            ADD_FAILURE() << "the endless download ended";
        } catch (const TextTooLarge& refusal) {
            EXPECT_EQ(refusal.Description(),
                      TextSizeLimit::SentTooMuch(site.Address().Display() + path, kLimit));
        }
        EXPECT_LT(SecondsSince(start), 20.0);
        EXPECT_EQ(session->Download(site.ServerPath("small.php")), "<?php\n");
    }
}

// Each link of a large folder is followed in a constant number of commands: links into the folder itself
// from its own listing, links into a few other folders by one listing of each. The rest (into further
// folders, or to absolute paths, which an FTP login may see elsewhere) are followed when opened.
TEST(HostileServerTest, AFolderOfThousandsOfLinksIsListedInAFewCommands) {
    LoopbackSite site(Protocol::Ftp);
    fs::create_directories(site.LocalPath("site/real"));
    constexpr int kLinks = 1500;
    for (int i = 0; i < kLinks; ++i) {
        const std::string n = std::to_string(i);
        site.WriteLocal("site/own" + n + ".txt", std::string(i % 7, 'o'));
        site.WriteLocal("site/real/f" + n + ".php", std::string(i % 11, 'f'));
        fs::create_symlink("own" + n + ".txt", site.LocalPath("site/same" + n));
        fs::create_symlink("real/f" + n + ".php", site.LocalPath("site/sub" + n));
    }
    fs::create_directory_symlink("real", site.LocalPath("site/folder"));
    fs::create_directory_symlink("real/", site.LocalPath("site/folder-by-form"));
    fs::create_symlink("gone.php", site.LocalPath("site/dangling"));
    // Links into more folders than a listing looks into.
    constexpr int kFarFolders = 12;
    for (int i = 0; i < kFarFolders; ++i) {
        fs::create_directories(site.LocalPath("far" + std::to_string(i) + "/inner"));
        fs::create_directory_symlink("../far" + std::to_string(i) + "/inner",
                                     site.LocalPath("site/far" + std::to_string(i)));
    }
    std::unique_ptr<RemoteSession> session = site.NewSession();
    session->Connect();

    const size_t before = site.Ftp().Commands().size();
    std::vector<RemoteEntry> entries = session->List(site.ServerPath("site"));
    const size_t commands = site.Ftp().Commands().size() - before;
    EXPECT_LT(commands, 60u) << "one or more for each link would be thousands";

    std::map<std::string, RemoteEntry> byName;
    for (const RemoteEntry& entry : entries)
        byName[entry.name] = entry;
    ASSERT_EQ(entries.size(), static_cast<size_t>(3 * kLinks + 4 + kFarFolders));
    for (int i = 0; i < kLinks; i += 97) {
        const std::string n = std::to_string(i);
        for (const auto& [name, size] : {std::pair{"same" + n, i % 7}, std::pair{"sub" + n, i % 11}}) {
            SCOPED_TRACE(name);
            const RemoteEntry& link = byName[name];
            EXPECT_TRUE(link.isLink && link.targetKnown && !link.isFolder);
            EXPECT_EQ(link.size, static_cast<uint64_t>(size));
        }
    }
    for (const char* name : {"folder", "folder-by-form"})
        EXPECT_TRUE(byName[name].targetKnown && byName[name].isFolder) << name;
    EXPECT_TRUE(byName["dangling"].targetKnown && !byName["dangling"].isFolder);
    EXPECT_EQ(byName["dangling"].size, 0u);

    int farKnown = 0;
    for (int i = 0; i < kFarFolders; ++i) {
        RemoteEntry far = byName["far" + std::to_string(i)];
        SCOPED_TRACE(far.name);
        if (far.targetKnown) ++farKnown;
        session->LookThrough(site.ServerPath("site/" + far.name), far);
        EXPECT_TRUE(far.targetKnown && far.isFolder);
    }
    EXPECT_GT(farKnown, 0);
    EXPECT_LT(farKnown, kFarFolders);
}

// A listing that trickles in, or a folder of many links over SFTP (two requests each), stops soon after
// the user cancels.
TEST(HostileServerTest, AListingStopsSoonAfterCancel) {
    for (const Protocol protocol : {Protocol::Ftp, Protocol::Sftp}) {
        SCOPED_TRACE(ProtocolName(protocol));
        FtpThrottle slow;
        slow.downloadBytesPerSecond = 2000;
        LoopbackSite site(protocol, FtpRules(slow));
        fs::create_directories(site.LocalPath("slow"));
        for (int i = 0; i < 1500; ++i) {
            const std::string name = "slow/a-file-with-a-rather-long-name-" + std::to_string(i) + ".php";
            site.WriteLocal(name, "");
            fs::create_symlink(site.LocalPath(name), site.LocalPath("slow/link" + std::to_string(i)));
        }
        std::unique_ptr<RemoteSession> session = site.NewSession();
        session->Connect();
        const Clock::time_point start = Clock::now();
        int asked = 0;
        const TransferProgress cancelSoon = [&](uint64_t, uint64_t) {
            return ++asked < 50 && SecondsSince(start) < 0.3;
        };
        try {
            session->List(site.ServerPath("slow"), cancelSoon);
            ADD_FAILURE() << "the listing was not stopped";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.Description(),
                      "Cancelled listing " + site.Address().Display() + site.ServerPath("slow") + ".");
        }
        EXPECT_LT(SecondsSince(start), 3.0);
    }
}

}  // namespace
