#include "LoopbackServers.h"

#include "components/base/Failure.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace {

const char* const kPython = "/usr/bin/python3";
const char* const kProftpd = "/usr/sbin/proftpd";
const char* const kOpenssl = "/usr/bin/openssl";
const char* const kSshd = "/usr/sbin/sshd";
const char* const kSshKeygen = "/usr/bin/ssh-keygen";
const int kStartAttempts = 3;

// getpwuid answers a pointer into storage that a later call may overwrite; returning a string
// copies the name out in time.
std::string UserName() {
    const passwd* entry = getpwuid(getuid());
    if (!entry)
        throw Failure("The user running the tests (uid " + std::to_string(getuid()) + ") has no name.");
    return entry->pw_name;
}

std::string GroupName() {
    const group* entry = getgrgid(getgid());
    if (!entry)
        throw Failure("The group running the tests (gid " + std::to_string(getgid()) + ") has no name.");
    return entry->gr_name;
}

// Makes the path independent of the server's working folder. Only the text is tidied, "/a/b/../c"
// to "/a/c": links are not followed and the path need not exist.
std::string Absolute(const std::string& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

// Without a line break, find answers npos and the whole text is returned.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Servers that cannot report the port they bound get one that was free a moment ago; should someone take
// it in between, the server fails to start (or another one greets) and we try again on a new port.
void StartOnFreePort(ServerProcess& process, ServerLogin& login, const std::string& name,
                     const std::string& greeting,
                     const std::function<std::vector<std::string>()>& configure) {
    // configure runs anew in each attempt, after login.port has changed, so it must read the port
    // from login and write it into the configuration each time. The third failure raises with the
    // last port and the logs.
    for (int attempt = 1;; ++attempt) {
        login.port = FreeLoopbackPort();
        process.Start(configure());
        if (process.WaitUntilServing([&] { return login.port; }, greeting)) return;
        // The server may still be running although the wait failed, so it is ended before the same
        // object starts another.
        process.Stop();
        if (attempt == kStartAttempts)
            throw Failure(name + " did not start on 127.0.0.1:" + std::to_string(login.port) + ".\n" +
                          process.Logs());
    }
}

}  // namespace

// ---- FTP: pyftpdlib ----

FtpServer::FtpServer(const std::string& root, FtpThrottle throttle) : FtpServer(root, FtpRules(throttle)) {}

FtpServer::FtpServer(const std::string& root, const FtpRules& rules) {
    RequireProgram(kPython, "python3-pyftpdlib");
    mLogin.user = "penwick";
    mLogin.password = RandomHex(16);
    const std::string greeting = "penwick-ftp-" + RandomHex(8);
    const std::string portFile = mProcess.PathOf("port");
    // The -u turns off Python's output buffering, so what the script prints comes out at once.
    // Limits and folders are passed even when unset, as 0 or an empty argument.
    std::vector<std::string> command{kPython,
                                     "-u",
                                     PENWICK_SOURCE_DIR "/tests/support/servers/ftp_server.py",
                                     "--root",
                                     Absolute(root),
                                     "--user",
                                     mLogin.user,
                                     "--password",
                                     mLogin.password,
                                     "--log",
                                     mProcess.PathOf("ftp.log"),
                                     "--port-file",
                                     portFile,
                                     "--banner",
                                     greeting,
                                     "--upload-limit",
                                     std::to_string(rules.throttle.uploadBytesPerSecond),
                                     "--download-limit",
                                     std::to_string(rules.throttle.downloadBytesPerSecond),
                                     "--idle-timeout",
                                     std::to_string(rules.idleTimeoutSeconds),
                                     "--read-only-folder",
                                     rules.readOnlyFolder,
                                     "--no-new-files-folder",
                                     rules.noNewFilesFolder,
                                     "--command-log",
                                     mProcess.PathOf("commands.log"),
                                     "--endless-file",
                                     rules.endlessFile};
    if (!rules.siteChmod) command.push_back("--no-chmod");
    mProcess.Start(command);
    // The script binds port 0 and writes the port the kernel gave it: no race with other servers.
    const auto port = [&] { return mLogin.port = std::atoi(ReadWholeFile(portFile).c_str()); };
    // atoi gives 0 for text without a number. Each call of port also stores its answer, so once
    // the wait succeeds mLogin holds the port the script bound.
    if (!mProcess.WaitUntilServing(port, greeting))
        throw Failure("The FTP server (pyftpdlib) did not start.\n" + mProcess.Logs());
}

FtpServer::~FtpServer() = default;

// The search begins with the quote that closes the user name, so logins of any user count.
int FtpServer::LoginCount() const {
    return mProcess.CountInLog("ftp.log", "' logged in.");
}

std::vector<std::string> FtpServer::Commands() const {
    std::vector<std::string> commands;
    std::istringstream log(ReadWholeFile(mProcess.PathOf("commands.log")));
    for (std::string line; std::getline(log, line);)
        commands.push_back(line);
    return commands;
}

void FtpServer::Stop() {
    mProcess.Stop();
}

// ---- FTPS: proftpd with mod_tls ----

FtpsServer::FtpsServer(const std::string& root, FtpRules rules)
    : mRoot(Absolute(root)), mRules(std::move(rules)) {
    // Rules this server cannot carry out are refused at once; otherwise a test would run as if a
    // rule held that nobody enforces.
    if (!mRules.siteChmod) throw Failure("The FTPS test server (proftpd) always offers SITE CHMOD.");
    if (!mRules.noNewFilesFolder.empty())
        throw Failure(
            "The FTPS test server (proftpd) has no rule against new files; close the folder itself.");
    if (!mRules.endlessFile.empty()) throw Failure("The FTPS test server (proftpd) sends no endless files.");
    // Made here in case the test has not done so; a folder that exists is left alone.
    if (!mRules.readOnlyFolder.empty())
        std::filesystem::create_directories(mRoot + "/" + mRules.readOnlyFolder);
    RequireProgram(kProftpd, "proftpd-basic");
    RequireProgram(kOpenssl, "openssl");
    // The configuration loads this module. Asking now names the package to install, instead of
    // failing three starts with only a log to explain it.
    if (access("/usr/lib/proftpd/mod_tls.so", R_OK) != 0)
        throw Failure(
            "/usr/lib/proftpd/mod_tls.so is missing: install the Debian package proftpd-mod-crypto.");
    mLogin.user = "penwick";
    mLogin.password = RandomHex(16);
    mGreeting = "penwick-ftps-" + RandomHex(8);
    // mCertificate stays the self-signed one; the two served paths are what the configuration
    // names. Only those change later, which is how ServeSelfSignedCertificate finds its way back.
    mCertificate = mServedCertificate = mProcess.PathOf("cert.pem");
    mServedKey = mProcess.PathOf("key.pem");
    // The key has no passphrase, as nobody is there to type one when proftpd starts. The address
    // stands in subjectAltName because clients check an IP address there, not in the common name.
    RunOrFail({kOpenssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
               mProcess.PathOf("key.pem"), "-out", mCertificate, "-subj", "/CN=127.0.0.1", "-addext",
               "subjectAltName=IP:127.0.0.1", "-days", "2"},
              "make a certificate for the FTPS server");
    // A virtual user with our own uid: proftpd then reads no system account and no PAM configuration.
    const std::string hash =
        FirstLine(RunOrFail({kOpenssl, "passwd", "-6", "-stdin"}, "hash the FTPS password", mLogin.password));
    // The fields are name, hash, uid, gid, an empty comment, home and shell, as in
    // "penwick:<hash>:1000:1000::/srv/site:/bin/false". FirstLine has taken off the line break
    // openssl prints, which would split the entry. The root serves as home, where "DefaultRoot ~"
    // confines the login, so its path may hold no colon.
    WriteWholeFile(mProcess.PathOf("passwd"), mLogin.user + ":" + hash + ":" + std::to_string(getuid()) +
                                                  ":" + std::to_string(getgid()) + "::" + Absolute(root) +
                                                  ":/bin/false\n");
    WriteWholeFile(mProcess.PathOf("group"),
                   GroupName() + ":x:" + std::to_string(getgid()) + ":" + mLogin.user + "\n");
    // proftpd refuses account files that others could read.
    chmod(mProcess.PathOf("passwd").c_str(), 0600);
    chmod(mProcess.PathOf("group").c_str(), 0600);
    StartOnFreePort(mProcess, mLogin, "The FTPS server (proftpd)", mGreeting, [&] {
        // Written in every attempt because it contains the port. The -n keeps proftpd in the
        // foreground, so the process started is the one that Stop later ends.
        WriteConfiguration();
        return std::vector<std::string>{kProftpd, "-n", "-c", mProcess.PathOf("proftpd.conf")};
    });
}

void FtpsServer::WriteConfiguration() {
    const auto path = [&](const std::string& name) { return "\"" + mProcess.PathOf(name) + "\""; };
    // A passive range of its own for each server, away from the ones beside it; proftpd takes any free
    // port when the whole range is busy.
    const int passive = 40000 + static_cast<int>(std::stoul(RandomHex(4), nullptr, 16) % 200) * 100;
    // A drawn number of 255 gives 255 % 200 = 55 and so ports 45500 to 45599. The highest range,
    // 59900 to 59999, still lies below 65536.
    std::ostringstream c;
    // ServerIdent carries the greeting that the start waits for. The login has the uid of the user
    // running the tests, and proftpd turns uid 0 away unless RootLogin is on, hence that line for
    // root only. RequireValidShell is off because the account's shell is /bin/false. TLSRequired
    // refuses a client that tries to log in without TLS.
    c << "ServerType standalone\n"
      << "ServerName \"Penwick FTPS\"\n"
      << "ServerIdent on \"" << mGreeting << "\"\n"
      << "DefaultServer on\n"
      << "Port " << mLogin.port << "\n"
      << "DefaultAddress 127.0.0.1\nSocketBindTight on\nUseIPv6 off\n"
      << "User " << UserName() << "\nGroup " << GroupName() << "\n"
      << "Umask 022\nMaxInstances 50\n"
      << "PidFile " << path("proftpd.pid") << "\n"
      << "ScoreboardFile " << path("proftpd.scoreboard") << "\n"
      << "SystemLog " << path("proftpd.log") << "\n"
      << "TransferLog " << path("transfer.log") << "\n"
      << "WtmpLog off\nUseReverseDNS off\nDelayEngine off\n"
      << "AuthOrder mod_auth_file.c\n"
      << "AuthUserFile " << path("passwd") << "\nAuthGroupFile " << path("group") << "\n"
      << "RequireValidShell off\nUseFtpUsers off\n"
      << (getuid() == 0 ? "RootLogin on\n" : "") << "DefaultRoot ~\n"
      << "AllowOverwrite on\nAllowStoreRestart on\nAllowRetrieveRestart on\n"
      << "PassivePorts " << passive << " " << passive + 99 << "\n"
      << "ModulePath /usr/lib/proftpd\nLoadModule mod_tls.c\n"
      << "TLSEngine on\nTLSRequired on\nTLSProtocol " << mRules.tlsProtocols << "\n"
      << "TLSRSACertificateFile \"" << mServedCertificate << "\"\n"
      << "TLSRSACertificateKeyFile \"" << mServedKey << "\"\n"
      << "TLSVerifyClient off\nTLSRenegotiate none\n"
      // libcurl does not reliably resume the control connection's TLS session on data connections.
      << "TLSOptions NoSessionReuseRequired\n"
      << "TLSLog " << path("tls.log") << "\n";
    // With 0 the line is left out and proftpd's own default applies.
    if (mRules.idleTimeoutSeconds > 0) c << "TimeoutIdle " << mRules.idleTimeoutSeconds << "\n";
    // proftpd counts in KiB a second.
    if (mRules.throttle.uploadBytesPerSecond > 0)
        c << "TransferRate STOR,APPE " << mRules.throttle.uploadBytesPerSecond / 1024.0 << "\n";
    // Dividing by 1024.0 keeps fractions: 512 bytes a second becomes 0.5, where whole numbers
    // would give 0.
    if (mRules.throttle.downloadBytesPerSecond > 0)
        c << "TransferRate RETR " << mRules.throttle.downloadBytesPerSecond / 1024.0 << "\n";
    // Only commands that change something are denied; listing and downloading from the folder
    // still work.
    if (!mRules.readOnlyFolder.empty())
        c << "<Directory ~/" << mRules.readOnlyFolder << ">\n"
          << "  <Limit STOR APPE DELE RNFR RNTO MKD RMD SITE_CHMOD>\n    DenyAll\n  </Limit>\n</Directory>\n";
    WriteWholeFile(mProcess.PathOf("proftpd.conf"), c.str());
}

FtpsServer::~FtpsServer() = default;

// Makes an authority, then a key with a request, then signs the request. A client that trusts the
// file mAuthority names accepts the server afterwards. Each call makes a new authority, so what a
// client loaded after an earlier call no longer fits.
void FtpsServer::ServeCertificateFromAuthority() {
    mAuthority = mProcess.PathOf("authority.pem");
    const std::string authorityKey = mProcess.PathOf("authority-key.pem");
    RunOrFail({kOpenssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", authorityKey, "-out",
               mAuthority, "-subj", "/CN=Penwick test authority", "-days", "2"},
              "make a test certificate authority");
    mServedKey = mProcess.PathOf("signed-key.pem");
    mServedCertificate = mProcess.PathOf("signed-cert.pem");
    const std::string request = mProcess.PathOf("signed.csr"), extensions = mProcess.PathOf("signed.ext");
    RunOrFail({kOpenssl, "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", mServedKey, "-out",
               request, "-subj", "/CN=127.0.0.1"},
              "ask for a certificate signed by the test authority");
    // openssl x509 does not carry extensions over from a request by default, so the address is
    // given again in a file of its own when signing.
    WriteWholeFile(extensions, "subjectAltName=IP:127.0.0.1\n");
    RunOrFail({kOpenssl, "x509", "-req", "-in", request, "-CA", mAuthority, "-CAkey", authorityKey,
               "-CAcreateserial", "-out", mServedCertificate, "-days", "2", "-extfile", extensions},
              "sign a certificate with the test authority");
    Restart();
}

// Goes back to the very certificate the constructor made, so a client that remembered it meets the
// same one again.
void FtpsServer::ServeSelfSignedCertificate() {
    mServedCertificate = mCertificate;
    mServedKey = mProcess.PathOf("key.pem");
    Restart();
}

// The configuration is written again because the served paths may have changed, and proftpd reads
// it on starting. The port stays, since the test may already have given it to a client; so there
// is no second try on another port, and a port taken meanwhile ends in a Failure.
void FtpsServer::Restart() {
    mProcess.Stop();
    WriteConfiguration();
    mProcess.Start({kProftpd, "-n", "-c", mProcess.PathOf("proftpd.conf")});
    if (!mProcess.WaitUntilServing([&] { return mLogin.port; }, mGreeting))
        throw Failure("The FTPS server (proftpd) did not start again on 127.0.0.1:" +
                      std::to_string(mLogin.port) + ".\n" + mProcess.Logs());
}

// proftpd writes "USER penwick: Login successful."; searching from the colon on counts any user.
int FtpsServer::LoginCount() const {
    return mProcess.CountInLog("server.out", ": Login successful.");
}

void FtpsServer::Stop() {
    mProcess.Stop();
}

// ---- SFTP: OpenSSH sshd with internal-sftp ----

SftpServer::SftpServer(const std::string& root, SftpServerOptions options) : mOptions(options) {
    RequireProgram(kSshd, "openssh-server");
    RequireProgram(kSshKeygen, "openssh-client");
    // sshd logs in accounts of the system, so the login is the user running the tests, not an
    // invented one.
    mLogin.user = UserName();
    mGreeting = "penwick-sftp-" + RandomHex(8);
    // sshd refuses to start without its privilege separation folder, which only its service makes.
    if (mkdir("/run/sshd", 0755) == 0) chmod("/run/sshd", 0755);
    MakeKeys();
    std::vector<std::string> start;
    if (mOptions.login != SftpLogin::Key) {
#ifdef PENWICK_SSHD_PAM
        mLogin.password = RandomHex(16);
        start = {"/usr/bin/env", std::string("LD_PRELOAD=") + PENWICK_SSHD_PAM,
                 "PENWICK_TEST_PASSWORD=" + mLogin.password};
#else
        throw Failure("This SFTP server cannot take passwords: it is built without the PAM stand-in.");
#endif
    }
    StartOnFreePort(mProcess, mLogin, "The SFTP server (sshd)", mGreeting, [&] {
        WriteConfiguration();
        // start is empty for key logins and otherwise the env prefix; it is copied so that each
        // attempt begins from the same words. -D keeps sshd in the foreground. sshd runs itself
        // again for connections and therefore insists on being called by its full path.
        std::vector<std::string> argv = start;
        for (const std::string& argument : {std::string(kSshd), std::string("-D"), std::string("-e"),
                                            std::string("-f"), mProcess.PathOf("sshd_config")})
            argv.push_back(argument);
        return argv;
    });
    std::istringstream key(ReadWholeFile(mProcess.PathOf("host_key.pub")));
    std::string type, base64;
    key >> type >> base64;
    mKnownHostsLine = "[127.0.0.1]:" + std::to_string(mLogin.port) + " " + type + " " + base64;
}

void SftpServer::MakeKeys() {
    // The option chooses the type of the host key only; the user key is ed25519 in every case.
    // Neither has a passphrase. ssh-keygen asks before it overwrites a file, so this runs once, in
    // a fresh folder.
    for (const char* name : {"host_key", "user_key"})
        RunOrFail({kSshKeygen, "-q", "-t", name == std::string("host_key") ? mOptions.hostKeyType : "ed25519",
                   "-N", "", "-C", std::string("penwick ") + name, "-f", mProcess.PathOf(name)},
                  std::string("make the SFTP ") + name);
    mUserKey = mProcess.PathOf("user_key");
    mUserKeyPub = mUserKey + ".pub";
    WriteWholeFile(mProcess.PathOf("authorized_keys"), ReadWholeFile(mUserKeyPub));
    // "256 SHA256:... comment (ED25519)"
    std::istringstream line(
        RunOrFail({kSshKeygen, "-lf", mProcess.PathOf("host_key.pub")}, "read the host key"));
    // The second word is kept whole, with its "SHA256:" in front; the key length before it is read
    // only to get past it.
    std::string bits;
    line >> bits >> mFingerprint;
}

void SftpServer::WriteConfiguration() {
    std::ostringstream c;
    // With StrictModes on, sshd would refuse authorized_keys if a folder above it were writable by
    // others, which depends on where the temporary folder lies.
    c << "Port " << mLogin.port << "\nListenAddress 127.0.0.1\nAddressFamily inet\n"
      << "HostKey " << mProcess.PathOf("host_key") << "\n"
      << "PidFile " << mProcess.PathOf("sshd.pid") << "\n"
      << "AuthorizedKeysFile " << mProcess.PathOf("authorized_keys") << "\n"
      << "StrictModes no\nUseDNS no\nPrintMotd no\n";
    // Key switches off all password methods. Otherwise Password gives yes and no,
    // KeyboardInteractive no and yes, and any other value offers both. Root is let in on either
    // path, as the tests may run as root.
    if (mOptions.login == SftpLogin::Key)
        c << "PubkeyAuthentication yes\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
          << "UsePAM no\nPermitRootLogin prohibit-password\n";
    else
        c << "PubkeyAuthentication no\nUsePAM yes\nPermitRootLogin yes\n"
          << "PasswordAuthentication " << (mOptions.login != SftpLogin::KeyboardInteractive ? "yes" : "no")
          << "\nKbdInteractiveAuthentication " << (mOptions.login != SftpLogin::Password ? "yes" : "no")
          << "\n";
    // An empty option writes no line, which leaves sshd its own default list.
    const std::pair<const char*, std::string> algorithms[] = {
        {"KexAlgorithms", mOptions.kex},
        {"HostKeyAlgorithms", mOptions.hostKeyAlgorithms},
        {"Ciphers", mOptions.ciphers},
        {"MACs", mOptions.macs}};
    for (const auto& [setting, value] : algorithms)
        if (!value.empty()) c << setting << " " << value << "\n";
    // The -P option makes the sftp subsystem refuse posix-rename, so a client has to manage with
    // the plain rename. At VERBOSE sshd logs each failed attempt, which FailedLoginCount needs; a
    // quieter level leaves early ones out.
    c << "Subsystem sftp internal-sftp" << (mOptions.forbidPosixRename ? " -P posix-rename" : "") << "\n"
      << "LogLevel VERBOSE\n"
      // The greeting names this server, so the wait for it cannot be fooled by another on the port.
      << "VersionAddendum " << mGreeting << "\n";
    WriteWholeFile(mProcess.PathOf("sshd_config"), c.str());
}

SftpServer::~SftpServer() = default;

// -e sends sshd's log to its standard error, which is server.out.
int SftpServer::LoginCount() const {
    // A successful login is logged once, under the method that completed it, so the three counts
    // add up without counting one twice.
    int count = 0;
    for (const char* method : {"publickey", "password", "keyboard-interactive/pam"})
        count += mProcess.CountInLog("server.out", std::string("Accepted ") + method + " for ");
    return count;
}

// Refused public keys are left out. A user name sshd does not know is counted, as "Failed password
// for invalid user ..." holds the searched text too.
int SftpServer::FailedLoginCount() const {
    int count = 0;
    for (const char* method : {"password", "keyboard-interactive/pam"})
        count += mProcess.CountInLog("server.out", std::string("Failed ") + method + " for ");
    return count;
}

// sshd serves each connection in a process of its own, a child of the listening one.
void SftpServer::DropConnections() {
    const pid_t listener = std::atoi(ReadWholeFile(mProcess.PathOf("sshd.pid")).c_str());
    // Going on with 0 would be disastrous: the walk below ends at 0 for a process with no known
    // ancestor, so unrelated processes would match and be killed.
    if (listener <= 0) throw Failure("The SFTP server wrote no process id.");
    // Every process below the listener serves a connection: the privileged monitor, the child that holds
    // the connection's socket, the sftp subsystem. Ending only the monitor leaves the socket open until the
    // child next talks to it, so the whole tree goes.
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // /proc also holds entries that are not processes; only names made of digits are.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (command) state ppid ...": the command may hold spaces, so read from its closing bracket.
        std::string stat = ReadWholeFile(entry.path() / "stat");
        // For "812 (my (odd) prog) S 640 ..." the last bracket is the one after prog, so the
        // fields read are state S and parent 640.
        std::string::size_type bracket = stat.rfind(')');
        // Text without a bracket describes no process, as when one has ended since the folder was
        // listed.
        if (bracket == std::string::npos) continue;
        std::istringstream fields(stat.substr(bracket + 1));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        parents[std::atoi(name.c_str())] = parent;
    }
    for (const auto& [pid, parent] : parents) {
        // The walk starts at the parent, so the listener does not match itself and goes on taking
        // new connections. With listener 640, monitor 812 below it and child 815 below that, 815
        // leads to 812 and then to 640, and both are ended.
        pid_t above = parent;
        // Ends at init, at an unknown parent or after 64 steps; the table is no exact snapshot,
        // and the limit stops a circle in it. The count check also keeps operator[] from adding
        // entries to the map being walked.
        for (int depth = 0; above > 1 && above != listener && depth < 64; ++depth)
            above = parents.count(above) ? parents[above] : 0;
        if (above == listener) ::kill(pid, SIGKILL);
    }
}

void SftpServer::Stop() {
    mProcess.Stop();
}
