#include "components/remote/RemoteSession.h"

#include "components/base/Failure.h"
#include "components/remote/RemoteSessionImpl.h"
#include "components/text/TextSizeLimit.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

namespace {
// Links into other folders than the listed one are seen by listing each such folder once; a listing
// whose links point into more folders leaves the links into the rest to be looked at when opened.
constexpr size_t kLinkFoldersListed = 8;
}  // namespace

void RemoteSession::Impl::Raise(const std::string& verb, const std::string& path, CURLcode code) const {
    throw Failure(verb + " " + FullPath(path) + ": " + connection.Cause(code));
}

CURLcode RemoteSession::Impl::Find(const std::string& path, RemoteListedEntry& found, bool& listed,
                                   std::vector<RemoteListedEntry>* folder) {
    listed = false;
    std::vector<RemoteListedEntry> own;
    std::vector<RemoteListedEntry>& entries = folder ? *folder : own;
    CURLcode code = requests.ListFolder(ParentOf(path), entries);
    if (code != CURLE_OK) return code;
    std::string name = NameOf(path);
    for (const RemoteListedEntry& entry : entries)
        if (entry.entry.name == name) {
            found = entry;
            listed = true;
            break;
        }
    return code;
}

RemoteStat RemoteSession::Impl::Look(const std::string& path, bool& isFolder,
                                     std::vector<RemoteListedEntry>* folder) {
    RemoteStat stat;
    bool sizeKnown = false;
    isFolder = false;
    CURLcode code = requests.Probe(path, stat, sizeKnown);
    if (code == CURLE_REMOTE_FILE_NOT_FOUND) return RemoteStat{};
    if (code != CURLE_OK) Raise("Cannot look at", path, code);
    // Neither protocol tells permissions through libcurl's file information: the folder listing does.
    RemoteListedEntry entry;
    bool listed = false;
    CURLcode listing = Find(path, entry, listed, folder);
    if (listed) {
        stat.permissions = entry.permissions;
        isFolder = entry.entry.isFolder;
        if (!sizeKnown) stat.size = entry.entry.size;
    } else if (listing == CURLE_OK && !sizeKnown) {
        // Found, then gone before libcurl could read its size: someone is replacing it right now.
        return RemoteStat{};
    }
    return stat;
}

// An FTP listing tells of a link only itself: its size is the length of the path it holds. A link the
// server lets us enter is a folder; the size of a link to a file is that file's.
void RemoteSession::Impl::LookThrough(const std::string& path, RemoteEntry& link) {
    link.isFolder = requests.Run({requests.FolderCommand(path)}) == CURLE_OK;
    link.size = 0;  // a folder, or a link to nothing
    RemoteStat target;
    bool sizeKnown = false;
    if (!link.isFolder && requests.Probe(path, target, sizeKnown) == CURLE_OK) link.size = target.size;
}

void RemoteSession::Impl::StopIfCancelled(const std::string& folder, const TransferProgress& progress,
                                          CURLcode code) {
    requests.RaiseCallbackError();
    if (code == CURLE_ABORTED_BY_CALLBACK || (progress && !progress(0, 0)))
        throw Failure("Cancelled listing " + FullPath(folder) + ".");
}

void RemoteSession::Impl::ResolveLinks(const std::string& folder,
                                       const std::vector<RemoteListedEntry>& listed,
                                       std::vector<RemoteEntry>& entries, const TransferProgress& progress) {
    const ListingIndex own = RemoteListing::IndexOf(listed);
    std::map<std::string, std::vector<std::pair<RemoteEntry*, std::string>>> elsewhere;
    for (RemoteEntry& entry : entries) {
        if (entry.targetKnown) continue;
        const LinkTargetPlace place = RemoteListing::PlaceOf(folder, entry.linkTarget);
        if (place.folder.empty()) continue;
        if (place.folder == folder || place.name.empty())
            RemoteListing::Resolve(entry, place.name, own);
        else
            elsewhere[place.folder].emplace_back(&entry, place.name);
    }
    // The folders most links point into are listed first.
    std::vector<const decltype(elsewhere)::value_type*> order;
    for (const auto& folderLinks : elsewhere)
        order.push_back(&folderLinks);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->second.size() > b->second.size(); });
    if (order.size() > kLinkFoldersListed) order.resize(kLinkFoldersListed);
    for (const auto* folderLinks : order) {
        std::vector<RemoteListedEntry> targets;
        const CURLcode code = requests.ListFolder(folderLinks->first, targets, progress);
        StopIfCancelled(folder, progress, code);
        // A folder that is not there holds nothing: the links into it point to nothing.
        if (code != CURLE_OK && code != CURLE_REMOTE_FILE_NOT_FOUND) continue;
        const ListingIndex index = RemoteListing::IndexOf(targets);
        for (const auto& [link, name] : folderLinks->second)
            RemoteListing::Resolve(*link, name, index);
    }
}

void RemoteSession::Impl::DeleteQuietly(const std::string& path) {
    try {
        requests.Run({requests.DeleteCommand(path)});
    } catch (...) {
        // Already on a failing way: the failure that brought us here is the one to tell.
    }
}

void RemoteSession::Impl::RemoveFolderQuietly(const std::string& folder) {
    try {
        requests.Run({requests.RemoveFolderCommand(folder)});
    } catch (...) {
        // Already on a failing way, or done: a folder left behind goes with a later save.
    }
}

std::string RemoteSession::Impl::ParentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::string::size_type slash = trimmed.rfind('/');
    return slash == std::string::npos ? std::string() : trimmed.substr(0, slash + 1);
}

std::string RemoteSession::Impl::NameOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::string::size_type slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

RemoteSession::RemoteSession(ServerAddress address, Credentials credentials, HostTrust& trust)
    : mAddress(std::move(address)), mCredentials(std::move(credentials)), mTrust(trust),
      mImpl(std::make_unique<Impl>(mAddress, mCredentials, mTrust, mLogins)) {}

RemoteSession::~RemoteSession() = default;

void RemoteSession::SetCaFile(const std::string& file) {
    mImpl->connection.SetCaFile(file);
}

void RemoteSession::Connect() {
    if (mImpl->sftp) return mImpl->sftp->Connect();
    const std::string& folder = mAddress.startFolder.empty() ? "/" : mAddress.startFolder;
    CURLcode code = mImpl->requests.Touch(folder);
    if (code != CURLE_OK)
        throw Failure("Cannot connect to " + mAddress.Display() + ": " + mImpl->connection.Cause(code));
}

bool RemoteSession::IsConnected() const {
    if (mImpl->sftp) return mImpl->sftp->IsConnected();
    return mImpl->connection.IsConnected();
}

std::vector<RemoteEntry> RemoteSession::List(const std::string& folder, const TransferProgress& progress) {
    if (mImpl->sftp) return mImpl->sftp->List(folder, progress);
    std::vector<RemoteListedEntry> listed;
    CURLcode code = mImpl->requests.ListFolder(folder, listed, progress);
    mImpl->StopIfCancelled(folder, progress, code);
    bool missing = code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_FTP_COULDNT_RETR_FILE;
    if (missing) {
        // An empty folder and a missing one look alike in an FTP listing: ask the server which it is.
        CURLcode there = mImpl->requests.Run({mImpl->requests.FolderCommand(folder)});
        if (there != CURLE_OK && there != CURLE_QUOTE_ERROR) mImpl->Raise("Cannot list", folder, there);
        missing = there == CURLE_QUOTE_ERROR;
        if (!missing && code == CURLE_REMOTE_FILE_NOT_FOUND) code = CURLE_OK;
    }
    if (missing) throw Failure("Cannot list " + mImpl->FullPath(folder) + ": there is no such folder.");
    if (code != CURLE_OK) mImpl->Raise("Cannot list", folder, code);
    std::vector<RemoteEntry> entries;
    for (const RemoteListedEntry& item : listed)
        if (item.entry.name != "." && item.entry.name != ".." && !item.entry.name.empty())
            entries.push_back(item.entry);
    // Two commands for each link would make a folder of thousands of links take minutes.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    mImpl->ResolveLinks(base, listed, entries, progress);
    RemoteListing::Sort(entries);
    return entries;
}

void RemoteSession::LookThrough(const std::string& path, RemoteEntry& link) {
    // An SFTP listing follows every link itself.
    if (link.targetKnown || !link.isLink || mImpl->sftp) return;
    mImpl->LookThrough(path, link);
    link.targetKnown = true;
}

RemoteStat RemoteSession::Stat(const std::string& path) {
    if (mImpl->sftp) return mImpl->sftp->Stat(path);
    bool isFolder = false;
    return mImpl->Look(path, isFolder);
}

std::optional<std::string> RemoteSession::Download(const std::string& path, const TransferProgress& progress,
                                                   uint64_t sizeHint) {
    if (mImpl->sftp) return mImpl->sftp->Download(path, progress, sizeHint);
    std::string bytes;
    RemoteRequests::FetchEnd end = RemoteRequests::FetchEnd::Whole;
    CURLcode code = mImpl->requests.Fetch(path, bytes, progress, sizeHint, mImpl->downloadLimit, end);
    mImpl->requests.RaiseCallbackError();
    if (end == RemoteRequests::FetchEnd::PastLimit)
        throw TextTooLarge(TextSizeLimit::SentTooMuch(mImpl->FullPath(path), mImpl->downloadLimit));
    if (end == RemoteRequests::FetchEnd::OutOfMemory)
        throw Failure("Cannot read " + mImpl->FullPath(path) + ": there is not enough memory to hold it.");
    if (code == CURLE_REMOTE_FILE_NOT_FOUND) return std::nullopt;
    if (code == CURLE_ABORTED_BY_CALLBACK) throw Failure("Cancelled reading " + mImpl->FullPath(path) + ".");
    if (code != CURLE_OK) mImpl->Raise("Cannot read", path, code);
    return bytes;
}

bool RemoteSession::DownloadFrom(const std::string& path, uint64_t offset, const TakePiece& take,
                                 const TransferProgress& progress) {
    if (mImpl->sftp) return mImpl->sftp->DownloadFrom(path, offset, take, progress);
    bool stopped = false;
    const TakePiece watched = [&](std::string_view piece) { return !(stopped = !take(piece)); };
    CURLcode code = mImpl->requests.FetchFrom(path, offset, watched, progress);
    mImpl->requests.RaiseCallbackError();
    if (code == CURLE_REMOTE_FILE_NOT_FOUND) return false;
    if (code == CURLE_ABORTED_BY_CALLBACK) throw Failure("Cancelled reading " + mImpl->FullPath(path) + ".");
    // Past the end, or stopped by take: nothing more to read.
    if (code == CURLE_BAD_DOWNLOAD_RESUME || (code == CURLE_WRITE_ERROR && stopped)) return true;
    if (code != CURLE_OK) mImpl->Raise("Cannot read", path, code);
    return true;
}

void RemoteSession::SetDownloadLimit(uint64_t bytes) {
    mImpl->downloadLimit = bytes;
    if (mImpl->sftp) mImpl->sftp->SetDownloadLimit(bytes);
}

void RemoteSession::Delete(const std::string& path) {
    if (mImpl->sftp) return mImpl->sftp->Delete(path);
    CURLcode code = mImpl->requests.Run({mImpl->requests.DeleteCommand(path)});
    if (code != CURLE_OK) mImpl->Raise("Cannot delete", path, code);
}
