// Saving over FTP and FTPS as real servers behave: the temporary copy is never more open than the file,
// not for a moment, not even to another user who opens it as it appears; refusals are told in the
// server's words without a new login, no temporary copy outlives a save, an idle connection the server
// dropped is made again quietly, and links stay links.
#include "FailureOf.h"
#include "PryingNeighbour.h"
#include "RemoteSessionTest.h"

#include "components/base/Failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Filler(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

int ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

bool IsTemporaryCopy(const std::string& name, const std::string& of) {
    return name.rfind("." + of + ".penwick-", 0) == 0;
}

// What the server's folder showed, as seen from the server's own disk while a save ran.
struct Sighting {
    std::string name;  // under the folder watched: "config.php", ".config.php.penwick-save-.../config.php"
    int mode;
    uintmax_t size;
    int folderMode;  // of the folder that holds it, when that is not the one watched; else -1
};

// Looks at every file in a folder and the folders in it again and again, from a thread of its own, until
// stopped.
class FolderWatch {
public:
    explicit FolderWatch(std::string folder) : mFolder(std::move(folder)), mThread([this] { Run(); }) {}
    ~FolderWatch() { Stop(); }
    std::vector<Sighting> Stop() {
        mRunning = false;
        if (mThread.joinable()) mThread.join();
        return mSeen;
    }

private:
    void Run() {
        while (mRunning) {
            std::error_code error;
            for (const auto& entry : fs::recursive_directory_iterator(mFolder, error)) {
                std::error_code gone;
                if (!entry.is_regular_file(gone)) continue;
                uintmax_t size = fs::file_size(entry.path(), gone);
                int mode = ModeOf(entry.path().string());
                const fs::path holder = entry.path().parent_path();
                int folderMode = fs::equivalent(holder, mFolder, gone) ? -1 : ModeOf(holder.string());
                if (!gone && mode >= 0)
                    mSeen.push_back({fs::relative(entry.path(), mFolder).string(), mode, size, folderMode});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::string mFolder;
    std::atomic<bool> mRunning{true};
    std::vector<Sighting> mSeen;
    std::thread mThread;
};

class FtpSaveTest : public testing::TestWithParam<Protocol> {
protected:
    std::string Path(const std::string& name) const { return site->ServerPath(name); }
    void Serve(const FtpRules& rules) {
        session.reset();
        site = std::make_unique<LoopbackSite>(GetParam(), rules);
        session = site->NewSession();
    }

    std::unique_ptr<LoopbackSite> site = std::make_unique<LoopbackSite>(GetParam());
    std::unique_ptr<RemoteSession> session = site->NewSession();
};

// A 0640 config.php, saved slowly: its temporary copy holds no byte while anyone but the owner could read
// it, and the file itself never shows another mode.
TEST_P(FtpSaveTest, TheTemporaryCopyIsNeverMoreOpenThanTheFile) {
    FtpRules slow;
    slow.throttle.uploadBytesPerSecond = 256 * 1024;
    Serve(slow);
    site->WriteLocal("config.php", "<?php $password = 'old';", 0640);
    // The slow server takes the first 512 KiB at once, then pauses before it reads more.
    const std::string secrets = Filler(768 * 1024);
    FolderWatch watch(site->Root());
    session->Upload(Path("config.php"), secrets);
    std::vector<Sighting> seen = watch.Stop();

    EXPECT_EQ(site->ReadLocal("config.php"), secrets);
    EXPECT_EQ(ModeOf(site->LocalPath("config.php")), 0640);
    EXPECT_EQ(site->LocalNames(), std::vector<std::string>{"config.php"});
    int privateWithBytes = 0;
    for (const Sighting& sighting : seen) {
        SCOPED_TRACE(sighting.name + " " + std::to_string(sighting.size));
        if (sighting.name == "config.php") {
            EXPECT_EQ(sighting.mode, 0640);
        } else if (IsTemporaryCopy(sighting.name, "config.php") && sighting.size > 0) {
            // Private while its bytes arrive (itself, or the folder that holds it); the file's own mode only
            // once all of them are there.
            if (sighting.mode == 0600 || (sighting.folderMode >= 0 && (sighting.folderMode & 077) == 0))
                ++privateWithBytes;
            else
                EXPECT_TRUE(sighting.mode == 0640 && sighting.size == secrets.size())
                    << std::oct << sighting.mode;
        }
    }
    EXPECT_GT(privateWithBytes, 10) << "the upload was not watched while it ran";
}

// Another user on the server's machine who opens the temporary copy the moment it appears keeps it open,
// and reads through it every byte uploaded after, whatever mode the copy gets later: it must never be open
// to them, not for an instant.
TEST_P(FtpSaveTest, AnotherUserNeverGetsTheTemporaryCopyOpen) {
    // Everyone may enter the site's folder, as on a web host; nobody but the owner may read config.php.
    ASSERT_EQ(::chmod(site->Root().c_str(), 0755), 0);
    site->WriteLocal("config.php", "<?php $password = 'old';", 0640);
    PryingNeighbour neighbour(site->Root());
    ASSERT_TRUE(neighbour.Watching()) << "the tests must run as root, in a folder that nobody can reach";
    // What anyone may read: the neighbour's catch shows that it watches.
    site->WriteLocal("readme.txt", "for everyone");
    const std::string secrets = "<?php $password = 'not for the neighbours';\n";
    for (int save = 0; save < 3; ++save)
        session->Upload(Path("config.php"), secrets);
    std::string caught = neighbour.Stop();

    EXPECT_EQ(site->ReadLocal("config.php"), secrets);
    EXPECT_EQ(ModeOf(site->LocalPath("config.php")), 0640);
    EXPECT_EQ(site->LocalNames(), (std::vector<std::string>{"config.php", "readme.txt"}));
    ASSERT_NE(caught.find("for everyone"), std::string::npos) << "the neighbour did not watch";
    for (size_t at; (at = caught.find("for everyone")) != std::string::npos;)
        caught.erase(at, std::strlen("for everyone"));
    EXPECT_EQ(caught, "");
}

// The server's refusal, and the step it refused, are what the user reads; the login stays.
TEST_P(FtpSaveTest, ARefusalIsToldInTheServersWordsWithoutANewLogin) {
    FtpRules locked;
    locked.readOnlyFolder = "locked";
    Serve(locked);
    site->WriteLocal("locked/config.php", "<?php // kept", 0640);
    session->Connect();
    struct Case {
        const char* what;
        std::function<void()> operation;
        std::string expected;
    };
    const std::string display = site->Address().Display();
    const std::vector<Case> cases = {
        {"new file", [&] { session->Upload(Path("locked/new.php"), "x"); },
         "Cannot save " + display + Path("locked/new.php") +
             ": the server refused to store the temporary copy: 550"},
        {"existing file", [&] { session->Upload(Path("locked/config.php"), "x"); },
         "Cannot save " + display + Path("locked/config.php") +
             ": the server refused to create the temporary copy: 550"},
        {"delete", [&] { session->Delete(Path("locked/config.php")); },
         "Cannot delete " + display + Path("locked/config.php") + ": 550"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string description = FailureOf(c.operation);
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
        EXPECT_EQ(description.find("connect"), std::string::npos) << description;
        // The server's reply ends a sentence of its own; what Penwick adds is the next one.
        if (c.expected.starts_with("Cannot save")) {
            EXPECT_TRUE(description.ends_with(". The file on the server is unchanged.")) << description;
        }
        EXPECT_EQ(description.find(".;"), std::string::npos) << description;
        EXPECT_EQ(description.find(".."), std::string::npos) << description;
    }
    EXPECT_EQ(site->ReadLocal("locked/config.php"), "<?php // kept");
    EXPECT_EQ(session->Download(Path("locked/config.php")), "<?php // kept");
    // Over FTPS a refused store leaves libcurl reading the replies one behind (it takes the dropped data
    // connection for a failed EPSV and sends PASV), so that connection is closed and made anew: one login
    // for each refused store, three here (the existing file's save also tries whether the file itself may
    // be written, with an empty append). Every other refusal keeps the login.
    const int logins = GetParam() == Protocol::Ftps ? 4 : 1;
    EXPECT_EQ(site->LoginCount(), logins);
    EXPECT_EQ(session->Logins(), logins);
}

// However a save ends, its temporary copy goes, and the private folder that held it.
TEST_P(FtpSaveTest, NoTemporaryCopyOutlivesASave) {
    site->WriteLocal("index.php", "old", 0640);
    const std::string big = Filler(6 * 1024 * 1024);
    auto cancelAtAThird = [](uint64_t done, uint64_t total) { return !(total > 0 && done * 3 > total); };
    auto raiseAtAThird = [](uint64_t done, uint64_t total) -> bool {
        if (total > 0 && done * 3 > total) throw std::runtime_error("the window went away");
        return true;
    };
    EXPECT_NE(FailureOf([&] { session->Upload(Path("index.php"), big, cancelAtAThird); }).find("Cancelled"),
              std::string::npos);
    EXPECT_THROW(session->Upload(Path("index.php"), big, raiseAtAThird), std::runtime_error);
    EXPECT_EQ(site->ReadLocal("index.php"), "old");
    EXPECT_EQ(site->LocalNames(), std::vector<std::string>{"index.php"});
}

// Servers drop connections that sit idle; the next open, list or save makes a new one without a word.
TEST_P(FtpSaveTest, AConnectionDroppedWhileIdleIsMadeAgainOnce) {
    FtpRules impatient;
    impatient.idleTimeoutSeconds = 2;
    Serve(impatient);
    site->WriteLocal("page.php", "first", 0640);
    session->Connect();
    const auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(3500)); };
    const std::vector<std::function<void()>> operations = {
        [&] { EXPECT_EQ(session->Download(Path("page.php")), "first"); },
        [&] { session->Upload(Path("page.php"), "second"); },
        [&] { EXPECT_EQ(session->List(Path("")).size(), 1u); },
    };
    int logins = 1;
    for (const auto& operation : operations) {
        idle();
        EXPECT_FALSE(session->IsConnected());
        operation();
        EXPECT_EQ(site->LoginCount(), ++logins);
        EXPECT_EQ(session->Logins(), logins);
    }
    EXPECT_EQ(site->ReadLocal("page.php"), "second");
    EXPECT_EQ(ModeOf(site->LocalPath("page.php")), 0640);
}

// A link is listed as one, opens the file it points to, and a save writes that file and keeps the link.
TEST_P(FtpSaveTest, LinksStayLinks) {
    site->WriteLocal("real.php", "real", 0640);
    fs::create_symlink("real.php", site->LocalPath("link.php"));
    fs::create_symlink("gone.php", site->LocalPath("dangling.php"));
    std::vector<RemoteEntry> entries = session->List(Path(""));
    ASSERT_EQ(entries.size(), 3u);
    for (const RemoteEntry& entry : entries)
        EXPECT_EQ(entry.isLink, entry.name != "real.php") << entry.name;

    EXPECT_EQ(session->Download(Path("link.php")), "real");
    session->Upload(Path("link.php"), "written through the link");
    EXPECT_TRUE(fs::is_symlink(site->LocalPath("link.php")));
    EXPECT_EQ(site->ReadLocal("real.php"), "written through the link");
    EXPECT_EQ(ModeOf(site->LocalPath("real.php")), 0640);

    std::string refused = FailureOf([&] { session->Upload(Path("dangling.php"), "x"); });
    EXPECT_NE(refused.find("it is a link to gone.php"), std::string::npos) << refused;
    EXPECT_FALSE(fs::exists(site->LocalPath("gone.php")));
    EXPECT_EQ(site->LocalNames(), (std::vector<std::string>{"dangling.php", "link.php", "real.php"}));
}

INSTANTIATE_TEST_SUITE_P(Protocols, FtpSaveTest, testing::Values(Protocol::Ftp, Protocol::Ftps),
                         [](const testing::TestParamInfo<Protocol>& info) {
                             return ProtocolName(info.param);
                         });

// A server that will not set permissions still saves; the user is told what the temporary copy got.
TEST(FtpSaveWithoutChmod, SavesAndSaysWhatTheTemporaryCopyGot) {
    FtpRules noChmod;
    noChmod.siteChmod = false;
    LoopbackSite site(Protocol::Ftp, noChmod);
    site.WriteLocal("config.php", "old", 0640);
    std::vector<std::string> notes;
    site.NewSession()->Upload(site.ServerPath("config.php"), "new", {}, &notes);
    EXPECT_EQ(site.ReadLocal("config.php"), "new");
    EXPECT_EQ(site.LocalNames(), std::vector<std::string>{"config.php"});
    ASSERT_FALSE(notes.empty());
    EXPECT_NE(notes[0].find("does not set permissions (SITE CHMOD)"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("the server's default permissions"), std::string::npos) << notes[0];
}

}  // namespace
