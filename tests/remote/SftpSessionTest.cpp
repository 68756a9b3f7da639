// SFTP against OpenSSH's own server: a save replaces the file in one step where the server offers it and
// says so where it does not, links are saved through, an idle connection the server dropped is made again,
// and temporary files never stay behind.
#include "RemoteSessionTest.h"

#include "Subprocess.h"
#include "components/base/Failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

int PermissionsOnDisk(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

bool Mentions(const std::vector<std::string>& notes, const std::string& part) {
    for (const std::string& note : notes)
        if (note.find(part) != std::string::npos) return true;
    return false;
}

TEST(SftpSessionTest, ASaveReplacesInOneStepWhereTheServerOffersItAndSaysSoWhereNot) {
    for (bool forbidPosixRename : {false, true}) {
        SCOPED_TRACE(forbidPosixRename ? "without posix-rename" : "with posix-rename");
        LoopbackSite site(Protocol::Sftp, {.forbidPosixRename = forbidPosixRename});
        std::unique_ptr<RemoteSession> session = site.NewSession();
        site.WriteLocal("config.php", "<?php $old = 1;\n", 0640);
        // Watches the live file on the server's disk, far more often than a visitor could.
        std::atomic<bool> saving{true};
        std::atomic<int> looks{0}, missing{0};
        std::thread watching([&] {
            struct stat info {};
            for (; saving; ++looks)
                if (::stat(site.LocalPath("config.php").c_str(), &info) != 0) ++missing;
        });
        std::vector<std::string> notes;
        // The two-step replace's gap is short: on a busy machine the watch may need more saves to see it.
        int round = 0;
        for (; round < 20 || (forbidPosixRename && missing == 0 && round < 400); ++round) {
            std::string bytes = "<?php $round = " + std::to_string(round) + ";\n";
            session->Upload(site.ServerPath("config.php"), bytes, {}, &notes);
            EXPECT_EQ(site.ReadLocal("config.php"), bytes);
        }
        saving = false;
        watching.join();
        EXPECT_GT(looks, 0);
        if (forbidPosixRename) {
            // The two-step replace shows: the watch is quick enough to see the gap it leaves.
            EXPECT_GT(missing, 0);
            EXPECT_EQ(notes.size(), static_cast<size_t>(round));
            EXPECT_TRUE(Mentions(notes, "it was replaced in two")) << notes.front();
        } else {
            EXPECT_EQ(notes, std::vector<std::string>{});
            EXPECT_EQ(missing, 0);
        }
        EXPECT_EQ(PermissionsOnDisk(site.LocalPath("config.php")), 0640);
        EXPECT_EQ(site.LocalNames(), std::vector<std::string>{"config.php"});
        EXPECT_EQ(session->Logins(), 1);
    }
}

// sshd may write a refusal to its log a moment after the client has heard it: waits for the first, and a
// while longer for any second.
int SettledFailedLogins(const SftpServer& server) {
    for (int wait = 0; wait < 200 && server.FailedLoginCount() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return server.FailedLoginCount();
}

// A wrong password is one failed login on the server, however many ways it offers to take one: a server
// that locks users out after a few failures must not count one typing twice.
TEST(SftpSessionTest, PasswordsAreTakenAskedAsAPasswordOrKeyboardInteractively) {
    const std::pair<SftpLogin, const char*> logins[] = {
        {SftpLogin::Password, "password"},
        {SftpLogin::KeyboardInteractive, "keyboard-interactive"},
        {SftpLogin::PasswordOrKeyboardInteractive, "either"}};
    for (const auto& [login, name] : logins) {
        SCOPED_TRACE(name);
        LoopbackSite site(Protocol::Sftp, {.login = login});
        site.WriteLocal("page.php", "<?php\n");
        Credentials credentials;
        credentials.password = site.Login().password;
        RemoteSession session(site.Address(), credentials, site.Trust());
        EXPECT_EQ(session.Download(site.ServerPath("page.php")), "<?php\n");
        EXPECT_EQ(session.Logins(), 1);

        credentials.password = "not-the-password-4711";
        RemoteSession refused(site.Address(), credentials, site.Trust());
        try {
            refused.Connect();
            ADD_FAILURE() << "connected with a wrong password";
        } catch (const Failure& failure) {
            EXPECT_NE(failure.Description().find("Cannot connect to " + site.Address().Display()),
                      std::string::npos)
                << failure.Description();
            EXPECT_EQ(failure.Description().find("4711"), std::string::npos) << failure.Description();
        }
        EXPECT_EQ(refused.Logins(), 0);
        EXPECT_EQ(site.LoginCount(), 1);
        EXPECT_EQ(SettledFailedLogins(site.Sftp()), 1);
    }
}

TEST(SftpSessionTest, KeysAreTakenFromAFileWithItsPassphraseOrFromTheAgent) {
    LoopbackSite site(Protocol::Sftp);
    site.WriteLocal("page.php", "<?php\n");
    const std::string key = site.Scratch().Path("locked_key");
    std::filesystem::copy_file(site.Sftp().PrivateKeyFile(), key);
    ::chmod(key.c_str(), 0600);
    const std::string passphrase = "a long pass phrase";
    ASSERT_EQ(
        Subprocess::Run({"/usr/bin/ssh-keygen", "-q", "-p", "-P", "", "-N", passphrase, "-f", key}).exitCode,
        0);
    Credentials credentials;
    credentials.privateKeyFile = key;
    credentials.keyPassphrase = passphrase;
    EXPECT_EQ(RemoteSession(site.Address(), credentials, site.Trust()).Download(site.ServerPath("page.php")),
              "<?php\n");
    credentials.keyPassphrase = "not it";
    EXPECT_THROW(RemoteSession(site.Address(), credentials, site.Trust()).Connect(), Failure);

    // Neither key file nor password: the agent's keys.
    const std::string socket = site.Scratch().Path("agent.sock");
    Subprocess agent({"/usr/bin/ssh-agent", "-D", "-a", socket}, site.Scratch().Path("agent.out"));
    for (int wait = 0; wait < 100 && !std::filesystem::exists(socket); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Subprocess::Run({"/usr/bin/env", "SSH_AUTH_SOCK=" + socket, "/usr/bin/ssh-add", "-q",
                               site.Sftp().PrivateKeyFile()})
                  .exitCode,
              0);
    const char* before = std::getenv("SSH_AUTH_SOCK");
    const std::string saved = before ? before : "";
    ::setenv("SSH_AUTH_SOCK", socket.c_str(), 1);
    RemoteSession withAgent(site.Address(), Credentials{}, site.Trust());
    EXPECT_EQ(withAgent.Download(site.ServerPath("page.php")), "<?php\n");
    if (before)
        ::setenv("SSH_AUTH_SOCK", saved.c_str(), 1);
    else
        ::unsetenv("SSH_AUTH_SOCK");
    EXPECT_EQ(site.LoginCount(), 2);
}

TEST(SftpSessionTest, LinksAreListedAsLinksOpenTheirTargetAndAreSavedThrough) {
    LoopbackSite site(Protocol::Sftp);
    std::filesystem::create_directory(site.LocalPath("releases"));
    site.WriteLocal("releases/index.php", "<?php // v1\n", 0640);
    std::filesystem::create_symlink("releases/index.php", site.LocalPath("index.php"));
    std::filesystem::create_directory_symlink("releases", site.LocalPath("current"));
    std::filesystem::create_symlink("nowhere.php", site.LocalPath("dangling.php"));
    std::unique_ptr<RemoteSession> session = site.NewSession();

    std::vector<RemoteEntry> entries = session->List(site.ServerPath(""));
    ASSERT_EQ(entries.size(), 4u);
    struct Expected {
        const char* name;
        bool isFolder, isLink;
        uint64_t size;
    };
    const Expected expected[] = {{"current", true, true, 0},
                                 {"releases", true, false, 0},
                                 {"dangling.php", false, true, 0},
                                 {"index.php", false, true, 12}};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].isFolder, expected[i].isFolder);
        EXPECT_EQ(entries[i].isLink, expected[i].isLink);
        if (!expected[i].isFolder) {
            EXPECT_EQ(entries[i].size, expected[i].size);
        }
    }
    EXPECT_EQ(session->Download(site.ServerPath("index.php")), "<?php // v1\n");
    EXPECT_EQ(session->List(site.ServerPath("current")).size(), 1u);

    session->Upload(site.ServerPath("index.php"), "<?php // v2\n");
    EXPECT_TRUE(std::filesystem::is_symlink(site.LocalPath("index.php")));
    EXPECT_EQ(std::filesystem::read_symlink(site.LocalPath("index.php")), "releases/index.php");
    EXPECT_EQ(site.ReadLocal("releases/index.php"), "<?php // v2\n");
    EXPECT_EQ(PermissionsOnDisk(site.LocalPath("releases/index.php")), 0640);
    EXPECT_EQ(site.LocalNames(),
              (std::vector<std::string>{"current", "dangling.php", "index.php", "releases"}));
    EXPECT_EQ(site.ReadLocal("releases/index.php"), "<?php // v2\n");
}

// As a server does with a connection idle too long: between operations, the connection ends. (The sshd
// of the test machines does not act on its own idle settings, ClientAliveInterval and ChannelTimeout, so
// the process serving the connection is killed instead.)
TEST(SftpSessionTest, AConnectionTheServerEndedIsMadeAgainOnceAndQuietly) {
    LoopbackSite site(Protocol::Sftp);
    site.WriteLocal("page.html", "<p>hello</p>\n");
    std::unique_ptr<RemoteSession> session = site.NewSession();
    session->Connect();
    const std::vector<std::function<void()>> operations = {
        [&] { EXPECT_EQ(session->Download(site.ServerPath("page.html")), "<p>hello</p>\n"); },
        [&] { session->Upload(site.ServerPath("page.html"), "<p>again</p>\n"); },
        [&] { EXPECT_EQ(session->List(site.ServerPath("")).size(), 1u); },
    };
    int logins = 1;
    for (const auto& operation : operations) {
        site.Sftp().DropConnections();
        for (int wait = 0; wait < 100 && session->IsConnected(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(session->IsConnected());
        operation();
        EXPECT_EQ(session->Logins(), ++logins);
        EXPECT_EQ(site.LoginCount(), logins);
        EXPECT_TRUE(session->IsConnected());
    }
    EXPECT_EQ(site.ReadLocal("page.html"), "<p>again</p>\n");
    EXPECT_EQ(site.LocalNames(), std::vector<std::string>{"page.html"});
}

TEST(SftpSessionTest, TemporaryFilesNeverStayBehind) {
    LoopbackSite site(Protocol::Sftp);
    site.WriteLocal("page.php", "old");
    std::unique_ptr<RemoteSession> session = site.NewSession();
    session->Upload(site.ServerPath("page.php"), "new");
    EXPECT_EQ(site.LocalNames(), std::vector<std::string>{"page.php"});

    // A save stopped once all its bytes are on the server removes its temporary file all the same.
    const std::vector<TransferProgress> stops = {[](uint64_t done, uint64_t total) { return done < total; },
                                                 [](uint64_t done, uint64_t total) -> bool {
                                                     if (done == total)
                                                         throw std::runtime_error("the window went away");
                                                     return true;
                                                 }};
    for (const TransferProgress& stop : stops) {
        EXPECT_ANY_THROW(session->Upload(site.ServerPath("page.php"), std::string(3 << 20, 'x'), stop));
        EXPECT_EQ(site.ReadLocal("page.php"), "new");
        EXPECT_EQ(site.LocalNames(), std::vector<std::string>{"page.php"});
    }
}

}  // namespace
