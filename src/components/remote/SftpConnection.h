#pragma once
// One SSH session with its SFTP subsystem, through libssh2: the socket, the host key check against
// Penwick's own known_hosts (via HostTrust), and the login by key file, the SSH agent's keys (with neither
// a key file nor a password), password, or keyboard-interactive (answering the password). Opened on
// demand and counted in logins; Close ends it without a word.
#include "components/remote/HostTrust.h"
#include "components/remote/RemoteSession.h"
#include "components/remote/ServerAddress.h"

#include <memory>
#include <string>

struct _LIBSSH2_SESSION;
struct _LIBSSH2_SFTP;
class SftpPosixRename;

// What a failed SFTP step raises inside the SFTP code; the session turns it into what users read.
struct SftpError {
    std::string cause;
    unsigned long status =
        0;                 // the server's SFTP status code, 0 when the failure was not the server's answer
    bool dropped = false;  // the connection itself ended (or never came)
};

class SftpConnection {
public:
    SftpConnection(const ServerAddress& address, const Credentials& credentials, HostTrust& trust,
                   int& logins);
    ~SftpConnection();
    SftpConnection(const SftpConnection&) = delete;
    SftpConnection& operator=(const SftpConnection&) = delete;

    // Logs in unless a live session is there. Answers whether the session was already there (so a drop
    // seen on it may be repaired by logging in again). Raises SftpError, or a Failure when the host key
    // is refused.
    bool Open();
    void Close();
    bool IsConnected() const;

    _LIBSSH2_SESSION* Session() const { return mSession; }
    _LIBSSH2_SFTP* Sftp() const { return mSftp; }
    // The extension channel of this session, made on first use.
    SftpPosixRename& Extensions();
    // Raises the SftpError for the last failed libssh2 call on this session.
    [[noreturn]] void Raise() const;
    SftpError LastError() const;

private:
    int ConnectSocket() const;
    // Offers the server only algorithms without known weaknesses; a server with none of them is refused
    // before its host key is looked at, naming the unsafe ones it would use.
    void PreferSafeMethods();
    void Handshake();
    std::string UnsafeMethodsOfServer();
    void CheckHostKey();
    void LogIn();
    bool TryAgent();
    bool TryPassword(const std::string& methods);

    const ServerAddress& mAddress;
    const Credentials& mCredentials;
    HostTrust& mTrust;
    int& mLogins;
    int mSocket = -1;
    _LIBSSH2_SESSION* mSession = nullptr;
    _LIBSSH2_SFTP* mSftp = nullptr;
    std::unique_ptr<SftpPosixRename> mExtensions;
};
