#pragma once
// What RemoteSession keeps behind its interface, and the steps its operations share.
#include "components/remote/RemoteConnection.h"
#include "components/remote/RemoteRequests.h"
#include "components/remote/RemoteSession.h"
#include "components/remote/SftpSession.h"
#include "components/text/TextSizeLimit.h"

#include <memory>
#include <string>
#include <vector>

struct RemoteSession::Impl {
    Impl(const ServerAddress& address, const Credentials& credentials, HostTrust& trust, int& logins)
        : address(address), connection(address, credentials, trust, logins), requests(address, connection) {
        if (address.protocol == Protocol::Sftp)
            sftp = std::make_unique<SftpSession>(address, credentials, trust, logins);
    }

    std::string FullPath(const std::string& path) const { return address.Display() + path; }
    // "Cannot read ftp://anna@host/a.php: <cause>".
    [[noreturn]] void Raise(const std::string& verb, const std::string& path, CURLcode code) const;
    // Stat, and whether path is a folder (as far as the server's listing tells); folder, if given, gets
    // the whole listing of path's folder.
    RemoteStat Look(const std::string& path, bool& isFolder,
                    std::vector<RemoteListedEntry>* folder = nullptr);
    // The entry for path in its folder's listing; listed stays false when the listing does not hold it.
    // Answers how the listing went.
    CURLcode Find(const std::string& path, RemoteListedEntry& found, bool& listed,
                  std::vector<RemoteListedEntry>* folder = nullptr);
    // FTP: what the link at path points at, a folder or a file, and that file's size.
    void LookThrough(const std::string& path, RemoteEntry& link);
    // Raises "Cancelled listing ..." when the user stopped the listing of folder (code, progress).
    void StopIfCancelled(const std::string& folder, const TransferProgress& progress, CURLcode code);
    // Fills in what the links of folder's listing point to, in a constant number of requests: the listing
    // itself, then one listing of each folder the links point into, for a few such folders.
    void ResolveLinks(const std::string& folder, const std::vector<RemoteListedEntry>& listed,
                      std::vector<RemoteEntry>& entries, const TransferProgress& progress);
    // "could not <step>: <cause>", or "the server refused to <step>: 550 ..." where the server said no.
    std::string StepCause(const std::string& step, CURLcode code) const;
    // FTP: a new folder beside path, named as a temporary copy, that only its owner can enter, shown so
    // by the server's listing before anything goes in; empty when the server will not make one so.
    std::string MakePrivateFolder(const std::string& path);
    // FTP: where no private folder could be made, creates temporary empty and takes all access from group
    // and others just after (not before: for that moment the copy has the server's default permissions).
    // False, with a note, when the server cannot set permissions.
    bool CreatePrivately(const std::string& temporary, const std::string& path, const RemoteStat& target,
                         std::vector<std::string>* notes);
    // When code is the server's refusal to create a file beside target, a file that is there: raises
    // NewFilesRefused where the server lets target itself be written, else the plain Failure.
    void RaiseIfNewFilesRefused(const std::string& path, const RemoteStat& target, CURLcode code);
    // Deletes the temporary copies of path, and their private folders, that an earlier save left behind
    // (one that was killed): only names Penwick makes, untouched for a day.
    void DeleteLeftovers(const std::string& path, const std::vector<RemoteListedEntry>& folder);
    // The file a save of path writes: path itself, or the file a link at path points to.
    std::string SaveTarget(const std::string& path, RemoteStat& stat, std::vector<RemoteListedEntry>& folder);
    // Puts temporary in the place of path: in one rename where the server allows it, else in two.
    void Replace(const std::string& temporary, const std::string& path, bool targetExists,
                 std::vector<std::string>* notes);
    // After the new file failed to take the place of the old one, moved aside: puts the old one back.
    void PutBack(const std::string& old, const std::string& path);
    // Deletes path, if it can: for leftovers on a way that already failed.
    void DeleteQuietly(const std::string& path);
    // Removes an empty folder, if it can.
    void RemoveFolderQuietly(const std::string& folder);
    // A fresh name beside path: ".name.<tag>-XXXXXX".
    static std::string ParentOf(const std::string& path);
    static std::string NameOf(const std::string& path);

    const ServerAddress& address;
    RemoteConnection connection;
    RemoteRequests requests;
    std::unique_ptr<SftpSession> sftp;  // SFTP goes through libssh2, not libcurl
    uint64_t downloadLimit = TextSizeLimit::kLargest;
};
