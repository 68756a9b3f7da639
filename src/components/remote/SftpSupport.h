#pragma once
// What the SFTP session's files share: an open handle that closes itself, the stop a progress function
// asks for, and names beside a server path.
#include "components/base/TransferProgress.h"

#include <libssh2.h>
#include <libssh2_sftp.h>
#include <string>
#include <utility>

// What a progress function's "stop" becomes inside a step: not a failure of the server.
struct SftpCancelled {};

inline void TellSftpProgress(const TransferProgress& progress, uint64_t done, uint64_t total) {
    if (progress && !progress(done, total)) throw SftpCancelled{};
}

// An open file or folder on the server, closed when it goes.
class SftpHandle {
public:
    explicit SftpHandle(LIBSSH2_SFTP_HANDLE* handle) : mHandle(handle) {}
    ~SftpHandle() {
        if (mHandle) libssh2_sftp_close_handle(mHandle);
    }
    SftpHandle(const SftpHandle&) = delete;
    SftpHandle& operator=(const SftpHandle&) = delete;
    LIBSSH2_SFTP_HANDLE* get() const { return mHandle; }
    explicit operator bool() const { return mHandle != nullptr; }
    // Closes now, so that a failure to close is seen.
    int Close() { return libssh2_sftp_close_handle(std::exchange(mHandle, nullptr)); }

private:
    LIBSSH2_SFTP_HANDLE* mHandle;
};

namespace SftpNames {

inline unsigned int Length(const std::string& text) {
    return static_cast<unsigned int>(text.size());
}

inline std::string ParentOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

inline std::string NameOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace SftpNames
