#pragma once
// Real servers for the integration tests, started on free loopback ports in temporary folders and
// stopped when the object goes. A missing server program fails loudly (a Failure), never a skip.
#include "ServerProcess.h"

#include <string>
#include <vector>

struct ServerLogin {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string user;
    std::string password;
};

// How fast a slow server moves data, in bytes a second; 0 is as fast as it can.
struct FtpThrottle {
    int uploadBytesPerSecond = 0;
    int downloadBytesPerSecond = 0;
};

// What an FTP test server does beyond serving its folder.
struct FtpRules {
    FtpRules() = default;
    explicit FtpRules(FtpThrottle slow) : throttle(slow) {}
    FtpThrottle throttle;
    int idleTimeoutSeconds = 0;  // a control connection idle this long is dropped; 0: the server's own
    std::string readOnlyFolder;  // made under the root; stores, deletes and renames in it are refused
    bool siteChmod = true;       // false: SITE CHMOD is refused (pyftpdlib only)
    // Made under the root; a file there may be written, but no new file may be made: a store of a new
    // name is refused with 553 (pyftpdlib only; see ClosedToNewFiles.h for any server).
    std::string noNewFilesFolder;
    // A hostile server (pyftpdlib only): a download of any file of this name never ends, and the server
    // will not tell its size.
    std::string endlessFile;
    // The TLS versions an FTPS server speaks, as proftpd's TLSProtocol names them.
    std::string tlsProtocols = "TLSv1.2 TLSv1.3";
};

// pyftpdlib: plain FTP, one user whose home is root (paths on the server are relative to root: "/a.txt").
class FtpServer {
public:
    explicit FtpServer(const std::string& root, FtpThrottle throttle = {});
    FtpServer(const std::string& root, const FtpRules& rules);
    ~FtpServer();
    const ServerLogin& Login() const { return mLogin; }
    int LoginCount() const;  // successful logins so far
    // Every command line the server has received so far, in order (PASS without its password).
    std::vector<std::string> Commands() const;
    void Stop();  // kills the server now (a connection in the middle of a transfer drops)
private:
    ServerProcess mProcess{"ftp"};
    ServerLogin mLogin;
};

// proftpd with mod_tls: explicit FTPS, TLS required; a throwaway self-signed certificate made here.
class FtpsServer {
public:
    explicit FtpsServer(const std::string& root, FtpRules rules = {});
    ~FtpsServer();
    const ServerLogin& Login() const { return mLogin; }
    const std::string& CertificateFile() const { return mCertificate; }  // PEM, to trust it as a CA
    // Restarts on the same port with a certificate for 127.0.0.1 (a new key) signed by a test authority,
    // whose certificate AuthorityFile() holds, or again with the self-signed one it started with.
    void ServeCertificateFromAuthority();
    void ServeSelfSignedCertificate();
    const std::string& AuthorityFile() const { return mAuthority; }
    int LoginCount() const;
    void Stop();

private:
    void WriteConfiguration();
    void Restart();
    ServerProcess mProcess{"ftps"};
    ServerLogin mLogin;
    std::string mCertificate, mGreeting, mRoot, mAuthority;
    std::string mServedCertificate, mServedKey;
    FtpRules mRules;
};

// How the SFTP server lets users in: by key (the usual), or by password only, asked as a password or
// keyboard-interactively. Password logins go through a PAM stand-in preloaded into sshd (see
// servers/sshd_test_pam.cpp), so they need neither root nor a system account's password.
// PasswordOrKeyboardInteractive offers both, as many servers do.
enum class SftpLogin { Key, Password, KeyboardInteractive, PasswordOrKeyboardInteractive };

// How the SFTP server is set up beyond the usual.
struct SftpServerOptions {
    SftpLogin login = SftpLogin::Key;
    // Refuse the posix-rename@openssh.com extension, as servers without it do.
    bool forbidPosixRename = false;
    std::string hostKeyType = "ed25519";  // as ssh-keygen -t takes it
    // When set, all the server offers in place of its defaults (sshd's KexAlgorithms, HostKeyAlgorithms,
    // Ciphers, MACs).
    std::string kex{}, hostKeyAlgorithms{}, ciphers{}, macs{};
};

// OpenSSH sshd with the internal sftp subsystem; a host key and a user key made here. No chroot: server
// paths are the absolute local paths under root.
class SftpServer {
public:
    explicit SftpServer(const std::string& root, SftpServerOptions options = {});
    ~SftpServer();
    const ServerLogin& Login() const { return mLogin; }             // user is the user running the tests
    const std::string& PrivateKeyFile() const { return mUserKey; }  // the key logins take
    // Login().password is the password the password logins take.
    const std::string& PublicKeyFile() const { return mUserKeyPub; }
    // A known_hosts line for this server's host key, and its "SHA256:..." fingerprint.
    const std::string& KnownHostsLine() const { return mKnownHostsLine; }
    const std::string& HostKeyFingerprint() const { return mFingerprint; }
    int LoginCount() const;
    int FailedLoginCount() const;  // password tries refused, each way of asking counted
    // Ends every connection the server has open, as a server does with connections idle too long: the
    // process serving each one is killed; the server goes on listening.
    void DropConnections();
    void Stop();

private:
    void MakeKeys();
    void WriteConfiguration();
    SftpServerOptions mOptions;
    ServerProcess mProcess{"sftp"};
    ServerLogin mLogin;
    std::string mUserKey, mUserKeyPub, mKnownHostsLine, mFingerprint, mGreeting;
};
