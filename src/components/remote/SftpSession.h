#pragma once
// RemoteSession's operations for SFTP, over libssh2: the session dispatches here. Each step runs on the
// live connection, and a connection found dropped is made again once, quietly, and the step repeated.
#include "components/remote/RemoteListing.h"
#include "components/remote/SftpConnection.h"
#include "components/text/TextSizeLimit.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SftpSession {
public:
    SftpSession(const ServerAddress& address, const Credentials& credentials, HostTrust& trust, int& logins)
        : mAddress(address), mConnection(address, credentials, trust, logins) {}

    void Connect();
    bool IsConnected() const { return mConnection.IsConnected(); }
    std::vector<RemoteEntry> List(const std::string& folder, const TransferProgress& progress = {});
    RemoteStat Stat(const std::string& path);
    std::optional<std::string> Download(const std::string& path, const TransferProgress& progress,
                                        uint64_t sizeHint);
    bool DownloadFrom(const std::string& path, uint64_t offset,
                      const std::function<bool(std::string_view)>& take, const TransferProgress& progress);
    void Upload(const std::string& path, std::string_view bytes, const TransferProgress& progress,
                std::vector<std::string>* notes);
    void UploadInPlace(const std::string& path, std::string_view bytes, const TransferProgress& progress);
    void Delete(const std::string& path);
    void SetDownloadLimit(uint64_t bytes) { mDownloadLimit = bytes; }

private:
    void CheckName(const std::string& path) const;
    // Runs step on a live connection; a drop of a connection made earlier is repaired once.
    void Run(const std::function<void()>& step);
    // Raises the Failure users read: "<verb> sftp://anna@host:22/a.php: <cause>".
    [[noreturn]] void Raise(const std::string& verb, const std::string& path, const SftpError& error);
    std::string FullPath(const std::string& path) const { return mAddress.Display() + path; }
    RemoteStat Look(const std::string& path, bool& isFolder);
    void ListOnce(const std::string& folder, std::vector<RemoteListedEntry>& entries,
                  const TransferProgress& progress = {});
    void FetchOnce(const std::string& path, std::string& bytes, const TransferProgress& progress,
                   uint64_t sizeHint);
    void FetchFromOnce(const std::string& path, uint64_t offset,
                       const std::function<bool(std::string_view)>& take, const TransferProgress& progress);
    // Writes bytes to a new file named temporary with the given permissions, made durable where the server
    // can; answers the permissions the server gave it. opened turns true once the server opened the file.
    int SendOnce(const std::string& temporary, std::string_view bytes, const TransferProgress& progress,
                 int permissions, bool& opened);
    // Whether the server lets path, a file that is there, be written; it stays unchanged.
    bool MayWrite(const std::string& path);
    // Sets the permissions a saved file had (permissions, -1 unknown) where the server gave it others.
    void PutPermissionsBack(const std::string& path, const std::string& target, int permissions, int given,
                            std::vector<std::string>* notes);
    void Replace(const std::string& temporary, const std::string& path, bool targetExists,
                 std::vector<std::string>* notes);
    // The file a save writes: the target of a symbolic link, so the link stays a link.
    std::string SaveTarget(const std::string& path);
    // What a save of path writes (the file a link points to) and how it is there now; a folder of that
    // name is refused.
    RemoteStat SaveTargetAsItIs(const std::string& path, std::string& target);
    void RemoveLeftovers(const std::string& path);
    void Rename(const std::string& from, const std::string& to, long flags);
    void Unlink(const std::string& path);
    void DeleteQuietly(const std::string& path);

    const ServerAddress& mAddress;
    SftpConnection mConnection;
    uint64_t mDownloadLimit = TextSizeLimit::kLargest;
};
