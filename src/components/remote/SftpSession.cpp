#include "components/remote/SftpSession.h"

#include "components/base/Failure.h"
#include "components/base/Sentences.h"
#include "components/remote/SftpPosixRename.h"
#include "components/remote/SftpSupport.h"
#include "components/text/MemoryAdvice.h"

#include <algorithm>

namespace {

// Large requests let libssh2 keep many SFTP packets on their way at once, which is what makes it fast.
constexpr size_t kReadChunk = 2 * 1024 * 1024;

using SftpNames::Length;

}  // namespace

void SftpSession::CheckName(const std::string& path) const {
    // A line break in a name is refused as for every protocol: it is a way to smuggle commands into FTP,
    // and no site file needs one.
    mAddress.UrlFor(path);
}

void SftpSession::Run(const std::function<void()>& step) {
    bool reused = mConnection.Open();
    try {
        step();
        return;
    } catch (const SftpError& error) {
        if (!reused || !error.dropped) throw;
    }
    // The server (or something between) ended the connection while it sat idle: log in again, once.
    mConnection.Close();
    mConnection.Open();
    step();
}

void SftpSession::Raise(const std::string& verb, const std::string& path, const SftpError& error) {
    if (error.dropped) mConnection.Close();
    throw Failure(Sentences::Ended(verb + " " + FullPath(path) + ": " + error.cause));
}

void SftpSession::Connect() {
    try {
        Run([] {});
    } catch (const SftpError& error) {
        if (error.dropped) mConnection.Close();
        throw Failure(Sentences::Ended("Cannot connect to " + mAddress.Display() + ": " + error.cause));
    }
}

RemoteStat SftpSession::Look(const std::string& path, bool& isFolder) {
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    isFolder = false;
    if (libssh2_sftp_stat_ex(mConnection.Sftp(), path.c_str(), Length(path), LIBSSH2_SFTP_STAT,
                             &attributes) != 0) {
        SftpError error = mConnection.LastError();
        if (error.status == LIBSSH2_FX_NO_SUCH_FILE || error.status == LIBSSH2_FX_NO_SUCH_PATH) return {};
        throw error;
    }
    RemoteStat stat;
    stat.exists = true;
    if (attributes.flags & LIBSSH2_SFTP_ATTR_SIZE) stat.size = attributes.filesize;
    if (attributes.flags & LIBSSH2_SFTP_ATTR_ACMODTIME) stat.modified = attributes.mtime;
    if (attributes.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS) {
        stat.permissions = static_cast<int>(attributes.permissions & 07777);
        isFolder = LIBSSH2_SFTP_S_ISDIR(attributes.permissions);
    }
    return stat;
}

RemoteStat SftpSession::Stat(const std::string& path) {
    CheckName(path);
    RemoteStat stat;
    bool isFolder = false;
    try {
        Run([&] { stat = Look(path, isFolder); });
    } catch (const SftpError& error) {
        Raise("Cannot look at", path, error);
    }
    return stat;
}

void SftpSession::ListOnce(const std::string& folder, std::vector<RemoteListedEntry>& entries,
                           const TransferProgress& progress) {
    entries.clear();
    SftpHandle handle(
        libssh2_sftp_open_ex(mConnection.Sftp(), folder.c_str(), Length(folder), 0, 0, LIBSSH2_SFTP_OPENDIR));
    if (!handle) mConnection.Raise();
    std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    char name[4096], longEntry[4096];
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    int length;
    while ((length = libssh2_sftp_readdir_ex(handle.get(), name, sizeof name, longEntry, sizeof longEntry,
                                             &attributes)) > 0) {
        TellSftpProgress(progress, 0, 0);
        RemoteListedEntry listed;
        listed.entry.name.assign(name, static_cast<size_t>(length));
        if (listed.entry.name == "." || listed.entry.name == "..") continue;
        if (attributes.flags & LIBSSH2_SFTP_ATTR_SIZE) listed.entry.size = attributes.filesize;
        if (attributes.flags & LIBSSH2_SFTP_ATTR_ACMODTIME) listed.entry.modified = attributes.mtime;
        if (attributes.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS) {
            listed.permissions = static_cast<int>(attributes.permissions & 07777);
            listed.entry.isFolder = LIBSSH2_SFTP_S_ISDIR(attributes.permissions);
            listed.isLink = LIBSSH2_SFTP_S_ISLNK(attributes.permissions);
        }
        entries.push_back(std::move(listed));
    }
    if (length < 0) mConnection.Raise();
    // A link shows what it points at: a folder opens as one, a file with the size it has.
    for (RemoteListedEntry& listed : entries) {
        if (!listed.isLink) continue;
        TellSftpProgress(progress, 0, 0);
        listed.entry.isLink = true;
        const std::string path = base + listed.entry.name;
        bool isFolder = false;
        RemoteStat target = Look(path, isFolder);
        listed.entry.isFolder = isFolder;
        listed.entry.size = target.size;  // 0 for a link to nothing: not the length of the name it holds
        char pointsTo[4096];  // what the link holds, shown beside its name; left empty if unreadable
        const int held = libssh2_sftp_symlink_ex(mConnection.Sftp(), path.c_str(), Length(path), pointsTo,
                                                 sizeof pointsTo, LIBSSH2_SFTP_READLINK);
        if (held > 0) listed.entry.linkTarget.assign(pointsTo, static_cast<size_t>(held));
    }
}

std::vector<RemoteEntry> SftpSession::List(const std::string& folder, const TransferProgress& progress) {
    CheckName(folder);
    std::vector<RemoteListedEntry> listed;
    try {
        Run([&] { ListOnce(folder, listed, progress); });
    } catch (const SftpCancelled&) {
        throw Failure("Cancelled listing " + FullPath(folder) + ".");
    } catch (const SftpError& error) {
        if (error.status == LIBSSH2_FX_NO_SUCH_FILE || error.status == LIBSSH2_FX_NO_SUCH_PATH)
            throw Failure("Cannot list " + FullPath(folder) + ": there is no such folder.");
        Raise("Cannot list", folder, error);
    }
    std::vector<RemoteEntry> entries;
    for (RemoteListedEntry& item : listed)
        entries.push_back(std::move(item.entry));
    RemoteListing::Sort(entries);
    return entries;
}

void SftpSession::FetchOnce(const std::string& path, std::string& bytes, const TransferProgress& progress,
                            uint64_t sizeHint) {
    bytes.clear();
    LIBSSH2_SFTP* sftp = mConnection.Sftp();
    SftpHandle handle(
        libssh2_sftp_open_ex(sftp, path.c_str(), Length(path), LIBSSH2_FXF_READ, 0, LIBSSH2_SFTP_OPENFILE));
    if (!handle) mConnection.Raise();
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    uint64_t total = 0;
    if (libssh2_sftp_fstat_ex(handle.get(), &attributes, 0) == 0 &&
        (attributes.flags & LIBSSH2_SFTP_ATTR_SIZE))
        total = attributes.filesize;
    // Room for all of it at once (and one chunk more, to see the end), so the buffer never grows; what the
    // server says of the size is believed up to the limit only.
    bytes.reserve(static_cast<size_t>(std::min(std::max(total, sizeHint), mDownloadLimit)) + kReadChunk);
    PreferHugePages(bytes.data(), bytes.capacity());
    TellSftpProgress(progress, 0, total);
    size_t done = 0;
    for (;;) {
        if (bytes.size() < done + kReadChunk) bytes.resize(done + kReadChunk);
        ssize_t got = libssh2_sftp_read(handle.get(), bytes.data() + done, kReadChunk);
        if (got < 0) mConnection.Raise();
        if (got == 0) break;
        done += static_cast<size_t>(got);
        // A file that goes on for ever (a device, a server that lies) is stopped once past the limit.
        if (done > mDownloadLimit) {
            bytes.clear();
            bytes.shrink_to_fit();
            throw TextTooLarge(TextSizeLimit::SentTooMuch(FullPath(path), mDownloadLimit));
        }
        TellSftpProgress(progress, done, std::max<uint64_t>(total, done));
    }
    bytes.resize(done);
}

std::optional<std::string> SftpSession::Download(const std::string& path, const TransferProgress& progress,
                                                 uint64_t sizeHint) {
    CheckName(path);
    std::string bytes;
    try {
        Run([&] { FetchOnce(path, bytes, progress, sizeHint); });
    } catch (const SftpCancelled&) {
        throw Failure("Cancelled reading " + FullPath(path) + ".");
    } catch (const SftpError& error) {
        if (error.status == LIBSSH2_FX_NO_SUCH_FILE || error.status == LIBSSH2_FX_NO_SUCH_PATH)
            return std::nullopt;
        Raise("Cannot read", path, error);
    }
    return bytes;
}

void SftpSession::FetchFromOnce(const std::string& path, uint64_t offset,
                                const std::function<bool(std::string_view)>& take,
                                const TransferProgress& progress) {
    SftpHandle handle(libssh2_sftp_open_ex(mConnection.Sftp(), path.c_str(), Length(path), LIBSSH2_FXF_READ,
                                           0, LIBSSH2_SFTP_OPENFILE));
    if (!handle) mConnection.Raise();
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    uint64_t total = 0;
    if (libssh2_sftp_fstat_ex(handle.get(), &attributes, 0) == 0 &&
        (attributes.flags & LIBSSH2_SFTP_ATTR_SIZE))
        total = attributes.filesize > offset ? attributes.filesize - offset : 0;
    libssh2_sftp_seek64(handle.get(), offset);
    // One chunk, reused: the bytes go to take as they come.
    std::string buffer(kReadChunk, '\0');
    TellSftpProgress(progress, 0, total);
    for (uint64_t done = 0;;) {
        ssize_t got = libssh2_sftp_read(handle.get(), buffer.data(), buffer.size());
        if (got < 0) mConnection.Raise();
        if (got == 0 || !take(std::string_view(buffer.data(), static_cast<size_t>(got)))) return;
        done += static_cast<uint64_t>(got);
        TellSftpProgress(progress, done, std::max(total, done));
    }
}

bool SftpSession::DownloadFrom(const std::string& path, uint64_t offset,
                               const std::function<bool(std::string_view)>& take,
                               const TransferProgress& progress) {
    CheckName(path);
    // A connection made again goes on after the bytes already taken.
    uint64_t taken = 0;
    const std::function<bool(std::string_view)> counted = [&](std::string_view piece) {
        taken += piece.size();
        return take(piece);
    };
    try {
        Run([&] { FetchFromOnce(path, offset + taken, counted, progress); });
    } catch (const SftpCancelled&) {
        throw Failure("Cancelled reading " + FullPath(path) + ".");
    } catch (const SftpError& error) {
        if (error.status == LIBSSH2_FX_NO_SUCH_FILE || error.status == LIBSSH2_FX_NO_SUCH_PATH) return false;
        Raise("Cannot read", path, error);
    }
    return true;
}

void SftpSession::Unlink(const std::string& path) {
    if (libssh2_sftp_unlink_ex(mConnection.Sftp(), path.c_str(), Length(path)) != 0) mConnection.Raise();
}

void SftpSession::Delete(const std::string& path) {
    CheckName(path);
    try {
        Run([&] { Unlink(path); });
    } catch (const SftpError& error) {
        Raise("Cannot delete", path, error);
    }
}

void SftpSession::DeleteQuietly(const std::string& path) {
    try {
        Run([&] { Unlink(path); });
    } catch (const SftpError&) {
        // Already on a failing way: the failure that brought us here is the one to tell.
    } catch (const Failure&) {
    }
}
