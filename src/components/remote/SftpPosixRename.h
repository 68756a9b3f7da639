#pragma once
// The SFTP extensions libssh2 1.10 cannot ask for: a second SFTP channel on the same SSH session whose
// version exchange tells which extensions the server offers, and on which posix-rename@openssh.com (a
// rename that replaces the target in one step) is sent.
#include "components/remote/SftpPackets.h"

#include <string>

struct _LIBSSH2_SESSION;
struct _LIBSSH2_CHANNEL;
struct _LIBSSH2_SFTP;

class SftpPosixRename {
public:
    // Opens the channel and reads the server's extensions; raises SftpError when it cannot.
    SftpPosixRename(_LIBSSH2_SESSION* session, _LIBSSH2_SFTP* sftp);
    ~SftpPosixRename();
    SftpPosixRename(const SftpPosixRename&) = delete;
    SftpPosixRename& operator=(const SftpPosixRename&) = delete;

    bool OffersPosixRename() const { return mVersion.Offers("posix-rename@openssh.com"); }
    bool OffersFsync() const { return mVersion.Offers("fsync@openssh.com"); }
    // Puts from in the place of to in one step. Raises SftpError (with the server's status) when refused.
    void Rename(const std::string& from, const std::string& to);

private:
    void Send(const std::string& packet);
    std::string ReceiveBody();
    [[noreturn]] void Raise(const std::string& cause) const;

    _LIBSSH2_SESSION* mSession;
    _LIBSSH2_SFTP* mSftp;
    _LIBSSH2_CHANNEL* mChannel = nullptr;
    SftpPackets::Version mVersion;
    uint32_t mNextId = 1;
};
