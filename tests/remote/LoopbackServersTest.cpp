// The loopback servers every remote test stands on, checked with the command-line clients people use
// (curl for FTP and FTPS, OpenSSH's sftp): files go both ways unchanged, permissions can be set, logins
// are counted, and Stop() really closes the port.
#include "LoopbackServers.h"
#include "Subprocess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// CR LF, a lone CR, Latin-1 and NUL: a server or client in ASCII mode would change these bytes.
const std::string kContent = std::string("<?php echo 'caf\xe9';\r\n\r?>\n") + '\0' + "end";

// A file that cannot be opened reads as an empty string, just like an empty one, so compare the
// result with content that is not empty.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held; the folder must exist already. The temporary stream closes at the
// end of the statement, so the bytes are written out before a client process starts.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Makes a bare TCP connection and drops it without logging in; the loopback address refuses at
// once when nothing listens on the port.
bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port goes in network byte order: 2121 is 0x0849, sent as the bytes 08 49.
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

// A running server and the client commands that talk to it; remote names are relative to the root.
struct Peer {
    std::function<int()> port, logins;
    std::function<void()> stop;
    // Both take the remote name first, whichever way the file goes; get writes the local file and
    // put reads it.
    std::function<SubprocessResult(const std::string&name, const fs::path&local)> get, put;
    std::function<SubprocessResult(const std::string& name, const std::string& mode)> chmod;
    // Holds either kind of server: a shared_ptr<void> made from a typed one still destroys the
    // real type. The closures in logins and stop share ownership, so the server goes only when the
    // whole Peer does.
    std::shared_ptr<void> server;
};

// Serves FTP and FTPS alike. Each client call is a curl process of its own and so a login of its
// own. The unused folder keeps the signature the same as SftpPeer's, as ServerCase::start needs.
template <class Server> Peer CurlPeer(const fs::path& root, const fs::path& /*scratch*/) {
    auto server = std::make_shared<Server>(root.string());
    const ServerLogin login = server->Login();
    std::vector<std::string> curl{"/usr/bin/curl", "-sS", "--fail", "-u", login.user + ":" + login.password};
    // The branch is compiled for FtpsServer alone, so FtpServer needs no CertificateFile().
    // --ssl-reqd makes curl fail rather than carry on unencrypted.
    if constexpr (std::is_same_v<Server, FtpsServer>) {
        curl.insert(curl.end(), {"--ssl-reqd", "--cacert", server->CertificateFile()});
    }
    const std::string url = "ftp://127.0.0.1:" + std::to_string(login.port) + "/";
    // Captures the arguments by value because the closures outlive this function, and copies them
    // on each call so that one call's options do not pile up in the next.
    auto run = [curl](std::vector<std::string> more) {
        std::vector<std::string> argv = curl;
        argv.insert(argv.end(), more.begin(), more.end());
        return Subprocess::Run(argv);
    };
    Peer peer;
    peer.server = server;
    // Answers from the login read at the start, so the port can still be asked for after stop().
    peer.port = [login] { return login.port; };
    peer.logins = [server] { return server->LoginCount(); };
    peer.stop = [server] { server->Stop(); };
    peer.get = [run, url](const std::string& name, const fs::path& local) {
        return run({"-o", local.string(), url + name});
    };
    peer.put = [run, url](const std::string& name, const fs::path& local) {
        return run({"-T", local.string(), url + name});
    };
    // curl sends the -Q command before it lists the folder the URL names, and fails if the server
    // refuses it. For new.php and 600 the command is "SITE CHMOD 600 new.php".
    peer.chmod = [run, url](const std::string& name, const std::string& mode) {
        return run({"-Q", "SITE CHMOD " + mode + " " + name, url});
    };
    return peer;
}

Peer SftpPeer(const fs::path& root, const fs::path& scratch) {
    auto server = std::make_shared<SftpServer>(root.string());
    const fs::path knownHosts = scratch / "known_hosts";
    // Must be written before the first client runs: strict checking refuses a host whose key is
    // not in this file.
    Write(knownHosts, server->KnownHostsLine() + "\n");
    // "-b -" takes the commands from standard input, never prompts, and exits non-zero when a get,
    // put or chmod fails. The other options keep the user's own ssh settings, agent keys and known
    // hosts out of the test.
    const std::vector<std::string> sftp{"/usr/bin/sftp",
                                        "-b",
                                        "-",
                                        "-F",
                                        "/dev/null",
                                        "-i",
                                        server->PrivateKeyFile(),
                                        "-o",
                                        "IdentitiesOnly=yes",
                                        "-o",
                                        "StrictHostKeyChecking=yes",
                                        "-o",
                                        "UserKnownHostsFile=" + knownHosts.string(),
                                        "-o",
                                        "GlobalKnownHostsFile=/dev/null",
                                        "-P",
                                        std::to_string(server->Login().port),
                                        server->Login().user + "@127.0.0.1"};
    // No chroot: a remote name is the local path under root.
    auto remote = [root](const std::string& name) { return "\"" + (root / name).string() + "\""; };
    Peer peer;
    peer.server = server;
    peer.port = [server] { return server->Login().port; };
    peer.logins = [server] { return server->LoginCount(); };
    peer.stop = [server] { server->Stop(); };
    // The batch line quotes both paths, so a space in the temporary folder's name does not split
    // them.
    peer.get = [sftp, remote](const std::string& name, const fs::path& local) {
        return Subprocess::Run(sftp, "get " + remote(name) + " \"" + local.string() + "\"\n");
    };
    peer.put = [sftp, remote](const std::string& name, const fs::path& local) {
        return Subprocess::Run(sftp, "put \"" + local.string() + "\" " + remote(name) + "\n");
    };
    peer.chmod = [sftp, remote](const std::string& name, const std::string& mode) {
        return Subprocess::Run(sftp, "chmod " + mode + " " + remote(name) + "\n");
    };
    return peer;
}

// The name becomes the end of the test's name, so it may hold only letters, digits and
// underscores. start is a plain function pointer, which a capturing lambda would not fit.
struct ServerCase {
    const char* name;
    Peer (*start)(const fs::path& root, const fs::path& scratch);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ServerCase's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ServerCase& server, std::ostream* out) {
    *out << server.name;
}

const ServerCase kServers[] = {
    {"Ftp", CurlPeer<FtpServer>},
    {"Ftps", CurlPeer<FtpsServer>},
    {"Sftp", SftpPeer},
};

// Each test gets a new folder and a new server, so login counts start afresh and no file is left
// from another test.
class LoopbackServerTest : public testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "penwick-servertest-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so mFolder is taken from pattern only afterwards.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        mFolder = pattern;
        fs::create_directory(Root());
        fs::create_directory(Local());
        // Both folders must exist by now: the server is given the root, and SftpPeer writes
        // known_hosts into the other.
        mPeer = GetParam().start(Root(), Local());
    }
    void TearDown() override {
        // Lets go of the server before the folder it serves is deleted.
        mPeer = {};
        fs::remove_all(mFolder);
    }
    fs::path Root() const { return mFolder / "root"; }
    fs::path Local() const { return mFolder / "local"; }

    fs::path mFolder;
    Peer mPeer;
};

TEST_P(LoopbackServerTest, FilesRoundTripUnchangedAndLoginsAreCounted) {
    Write(Root() / "page.php", kContent);
    const SubprocessResult got = mPeer.get("page.php", Local() / "page.php");
    ASSERT_EQ(got.exitCode, 0) << got.output;
    EXPECT_EQ(Read(Local() / "page.php"), kContent);

    Write(Local() / "new.php", kContent + "more");
    const SubprocessResult put = mPeer.put("new.php", Local() / "new.php");
    ASSERT_EQ(put.exitCode, 0) << put.output;
    // Read straight from the disk, so a change made on upload cannot be undone by a download.
    EXPECT_EQ(Read(Root() / "new.php"), kContent + "more");

    const SubprocessResult chmod = mPeer.chmod("new.php", "600");
    ASSERT_EQ(chmod.exitCode, 0) << chmod.output;
    // The mask leaves the nine rwx bits; 600 is owner read (400) plus owner write (200).
    EXPECT_EQ(fs::status(Root() / "new.php").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // One get, one put and one chmod, each a client process that logs in once.
    EXPECT_EQ(mPeer.logins(), 3);
}

TEST_P(LoopbackServerTest, StopClosesThePort) {
    // Shows that the port was open, without which finding it closed later would prove nothing.
    ASSERT_TRUE(Accepts(mPeer.port()));
    mPeer.stop();
    // A connection the server took just before it was stopped may still be closing in a process of its
    // own for a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Tries every 20 ms, for two seconds at most, and leaves as soon as the port refuses; the
    // check after the loop decides.
    while (Accepts(mPeer.port()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Accepts(mPeer.port()));
    const SubprocessResult got = mPeer.get("page.php", Local() / "page.php");
    EXPECT_NE(got.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, LoopbackServerTest, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<ServerCase>& info) { return info.param.name; });

// The two ways a client can be told the host key: a known_hosts line and a fingerprint to compare.
TEST(SftpServerTest, KnownHostsLineAndFingerprintNameTheSameKey) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("penwick-knownhosts-" + std::to_string(getpid()));
    fs::create_directories(folder);
    SftpServer server(folder.string());
    Write(folder / "known_hosts", server.KnownHostsLine() + "\n");
    const SubprocessResult listed =
        Subprocess::Run({"/usr/bin/ssh-keygen", "-lf", (folder / "known_hosts").string()});
    // Comes before the checks because a failed ASSERT returns at once and would leave the folder
    // behind.
    fs::remove_all(folder);
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_EQ(server.HostKeyFingerprint().rfind("SHA256:", 0), 0u);
    EXPECT_NE(listed.output.find(" " + server.HostKeyFingerprint() +
                                 " [127.0.0.1]:" + std::to_string(server.Login().port)),
              std::string::npos)
        << listed.output;
}

}  // namespace
