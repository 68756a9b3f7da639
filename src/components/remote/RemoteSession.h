#pragma once
// One server connection and the transfers over it: FTP and FTPS (explicit TLS, required and verified) on
// libcurl, SFTP (key, password or keyboard-interactive; host key checked) on libssh2. The connection made by
// Connect is reused by every later transfer; a dropped one is made again once, quietly. Synchronous and free
// of Qt: the window side runs it off the user-interface thread. Failures raise a Failure whose description
// names the server, the file and the cause.
#include "components/base/Failure.h"
#include "components/base/SecretText.h"
#include "components/base/TransferProgress.h"
#include "components/remote/HostTrust.h"
#include "components/remote/ServerAddress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The password and passphrase are wiped from memory when the credentials go.
struct Credentials {
    SecretText password;
    std::string privateKeyFile;  // SFTP; empty: password
    std::string publicKeyFile;
    SecretText keyPassphrase;
};

struct RemoteEntry {
    std::string name;
    bool isFolder = false;  // for a symbolic link: what it points at
    uint64_t size = 0;
    int64_t modified = -1;  // seconds since 1970, -1 unknown
    bool isLink = false;    // a symbolic link: opening and saving it reach the file it points to
    // What a link holds, as the server gives it: relative to the link's folder, or absolute. Empty when the
    // server does not say, as it is when a brace list of the first fields leaves it out.
    std::string linkTarget{};
    // False for a link whose target the listing did not show (FTP tells of a link only itself): isFolder
    // and size are not known until LookThrough asks the server.
    bool targetKnown = true;
};

struct RemoteStat {
    bool exists = false;
    uint64_t size = 0;
    int64_t modified = -1;
    int permissions = -1;  // e.g. 0644; -1 unknown
};

// A save found the file's folder closed to new files: the server refused to create the temporary copy
// beside a file that is there and may be written. Nothing on the server changed; UploadInPlace can still
// write the file, at the risks it names.
class NewFilesRefused : public Failure {
public:
    using Failure::Failure;
};

class RemoteSession {
public:
    RemoteSession(ServerAddress address, Credentials credentials, HostTrust& trust);
    ~RemoteSession();
    RemoteSession(const RemoteSession&) = delete;
    RemoteSession& operator=(const RemoteSession&) = delete;

    const ServerAddress& Address() const { return mAddress; }
    // FTPS: a file of CA certificates (PEM) to verify servers with, in place of the system's.
    void SetCaFile(const std::string& file);
    // Logs in (and checks the host key or certificate). Raises a Failure when it cannot.
    void Connect();
    bool IsConnected() const;
    // Logins this session has made: the first, and one for each dropped connection made again.
    int Logins() const { return mLogins; }

    // The folder's entries. A link is shown as what it points to where that costs a constant number of
    // requests (FTP: its target's folder is listed once for all the links into it, for a few folders);
    // others are left with targetKnown false. progress answering false stops the listing with a Failure.
    std::vector<RemoteEntry> List(const std::string& folder, const TransferProgress& progress = {});
    // Fills in what the link at path points to (a folder, or a file and its size) when its entry does not
    // know yet; a link to nothing reads as a file of no bytes.
    void LookThrough(const std::string& path, RemoteEntry& link);
    RemoteStat Stat(const std::string& path);
    // The file's bytes, or nothing when it is not there (an ordinary outcome, not a failure). sizeHint, the
    // size a Stat gave, lets the buffer be made once: FTP servers seldom say the size when a download starts,
    // and growing 50 MB step by step touches twice the memory. A server that sends more than a tab holds
    // (SetDownloadLimit) is stopped there, with a TextTooLarge: whatever size it said, it may never end.
    std::optional<std::string> Download(const std::string& path, const TransferProgress& progress = {},
                                        uint64_t sizeHint = 0);
    // The file's bytes from offset on, handed to take a piece at a time as they arrive and never held
    // whole: a log that grows is read on from where the last read ended. take answering false stops the
    // transfer quietly. False when the file is not there. An offset at or past the end reads nothing.
    using TakePiece = std::function<bool(std::string_view piece)>;
    bool DownloadFrom(const std::string& path, uint64_t offset, const TakePiece& take,
                      const TransferProgress& progress = {});
    // Writes the file so that nobody ever sees half of it: upload under a temporary name in the same folder,
    // check its size, rename it over the target, put the target's permissions back. Where the server
    // refuses a step the fallback is explicit and named in notes (for the user).
    void Upload(const std::string& path, std::string_view bytes, const TransferProgress& progress = {},
                std::vector<std::string>* notes = nullptr);
    // Writes the existing file itself, for a folder that refuses new files (after Upload raised
    // NewFilesRefused): while it is written a reader may see part of it, and a broken connection leaves
    // it cut short. Checks the size after and keeps the file's permissions.
    void UploadInPlace(const std::string& path, std::string_view bytes,
                       const TransferProgress& progress = {});
    void Delete(const std::string& path);
    // The most bytes a Download takes: TextSizeLimit::kLargest, less in tests.
    void SetDownloadLimit(uint64_t bytes);

private:
    struct Impl;
    ServerAddress mAddress;
    Credentials mCredentials;
    HostTrust& mTrust;
    std::unique_ptr<Impl> mImpl;
    int mLogins = 0;
};
