// SftpSession::Upload: the new bytes go to a temporary file beside the target, made with the target's
// permissions and made durable, and then take the target's place in one step where the server offers
// posix-rename, so the live file is never missing and never half written.
#include "components/remote/SftpSession.h"

#include "components/base/Failure.h"
#include "components/base/Sentences.h"
#include "components/remote/SftpPosixRename.h"
#include "components/remote/SftpSupport.h"
#include "components/remote/TemporaryNames.h"
#include "components/remote/UploadNotes.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr size_t kWriteChunk = 2 * 1024 * 1024;
constexpr int kNewFilePermissions = 0644;
constexpr const char* kUnchanged = "the file on the server is unchanged";
constexpr const char* kCutShort = "the file on the server may be cut short";

using SftpNames::Length;

using UploadNotes::Note;
using UploadNotes::Octal;

}  // namespace

RemoteStat SftpSession::SaveTargetAsItIs(const std::string& path, std::string& target) {
    CheckName(path);
    target = path;
    RemoteStat existing;
    bool isFolder = false;
    try {
        Run([&] {
            target = SaveTarget(path);
            existing = Look(target, isFolder);
        });
    } catch (const SftpError& error) {
        Raise("Cannot save", path, error);
    }
    // Replacing in two steps would move a folder aside and put the file in its place.
    if (isFolder) throw Failure("Cannot save " + FullPath(path) + ": there is a folder of that name.");
    return existing;
}

void SftpSession::Upload(const std::string& path, std::string_view bytes, const TransferProgress& progress,
                         std::vector<std::string>* notes) {
    std::string target;
    const RemoteStat existing = SaveTargetAsItIs(path, target);
    RemoveLeftovers(target);
    std::string temporary = TemporaryNames::Beside(target);
    // Created with the target's permissions, so a private file is never readable by others, not even
    // while it is on its way.
    int creating = existing.permissions >= 0 ? (existing.permissions & 0777) : kNewFilePermissions;
    int given = -1;
    bool opened = false;
    try {
        Run([&] { given = SendOnce(temporary, bytes, progress, creating, opened); });
    } catch (const SftpCancelled&) {
        DeleteQuietly(temporary);
        throw Failure(Sentences::Joined("Cancelled saving " + FullPath(path), kUnchanged));
    } catch (const SftpError& error) {
        DeleteQuietly(temporary);
        const SftpError unchanged{Sentences::Joined(error.cause, kUnchanged), error.status, error.dropped};
        // Writing in place is offered only where the server lets the file itself be written.
        if (!opened && existing.exists && error.status == LIBSSH2_FX_PERMISSION_DENIED && MayWrite(target))
            throw NewFilesRefused("Cannot save " + FullPath(path) +
                                  ": the server refused to create the temporary copy: " + unchanged.cause);
        Raise("Cannot save", path, unchanged);
    } catch (...) {
        DeleteQuietly(temporary);
        throw;
    }
    Replace(temporary, target, existing.exists, notes);
    if (existing.exists) PutPermissionsBack(path, target, existing.permissions, given, notes);
}

void SftpSession::UploadInPlace(const std::string& path, std::string_view bytes,
                                const TransferProgress& progress) {
    std::string target;
    const RemoteStat existing = SaveTargetAsItIs(path, target);
    // Written in place only over a file that is there: a new one would need the folder's leave.
    if (!existing.exists) throw Failure("Cannot save " + FullPath(path) + ": it is no longer on the server.");
    int given = -1;
    bool opened = false;
    try {
        Run([&] { given = SendOnce(target, bytes, progress, existing.permissions & 0777, opened); });
    } catch (const SftpCancelled&) {
        throw Failure(Sentences::Joined("Cancelled saving " + FullPath(path), kCutShort));
    } catch (const SftpError& error) {
        Raise("Cannot save", path,
              SftpError{opened ? Sentences::Joined(error.cause, kCutShort) : error.cause, error.status,
                        error.dropped});
    }
    PutPermissionsBack(path, target, existing.permissions, given, nullptr);
}

bool SftpSession::MayWrite(const std::string& path) {
    try {
        Run([&] {
            // Opened for writing without truncating or creating: the file stays as it is.
            SftpHandle handle(libssh2_sftp_open_ex(mConnection.Sftp(), path.c_str(), Length(path),
                                                   LIBSSH2_FXF_WRITE, 0, LIBSSH2_SFTP_OPENFILE));
            if (!handle) mConnection.Raise();
        });
        return true;
    } catch (const SftpError&) {
        return false;
    }
}

void SftpSession::PutPermissionsBack(const std::string& path, const std::string& target, int permissions,
                                     int given, std::vector<std::string>* notes) {
    if (permissions < 0 || given == permissions) return;
    // The server's umask, or bits a new file cannot be made with (set-id, sticky): set them as they were.
    try {
        Run([&] {
            LIBSSH2_SFTP_ATTRIBUTES attributes{};
            attributes.flags = LIBSSH2_SFTP_ATTR_PERMISSIONS;
            attributes.permissions = static_cast<unsigned long>(permissions);
            if (libssh2_sftp_stat_ex(mConnection.Sftp(), target.c_str(), Length(target), LIBSSH2_SFTP_SETSTAT,
                                     &attributes) != 0)
                mConnection.Raise();
        });
    } catch (const SftpError&) {
        Note(notes, "The server would not set the permissions of " + FullPath(path) + " back to " +
                        Octal(permissions) + ".");
    }
}

int SftpSession::SendOnce(const std::string& temporary, std::string_view bytes,
                          const TransferProgress& progress, int permissions, bool& opened) {
    SftpPosixRename& extensions = mConnection.Extensions();
    SftpHandle handle(libssh2_sftp_open_ex(mConnection.Sftp(), temporary.c_str(), Length(temporary),
                                           LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC,
                                           permissions, LIBSSH2_SFTP_OPENFILE));
    if (!handle) mConnection.Raise();
    opened = true;
    TellSftpProgress(progress, 0, bytes.size());
    size_t done = 0;
    while (done < bytes.size()) {
        // libssh2 sends a whole request's packets ahead and answers once some are acknowledged; the next
        // call goes on from there.
        size_t end = done + std::min(kWriteChunk, bytes.size() - done);
        ssize_t written = libssh2_sftp_write(handle.get(), bytes.data() + done, end - done);
        if (written < 0) mConnection.Raise();
        done += static_cast<size_t>(written);
        try {
            TellSftpProgress(progress, done, bytes.size());
        } catch (...) {
            // libssh2 1.10 cannot close a file whose writes are still on their way: let the ones already
            // sent arrive (at most one request's worth), then stop.
            while (done < end &&
                   (written = libssh2_sftp_write(handle.get(), bytes.data() + done, end - done)) > 0)
                done += static_cast<size_t>(written);
            throw;
        }
    }
    if (extensions.OffersFsync() && libssh2_sftp_fsync(handle.get()) != 0) mConnection.Raise();
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    if (libssh2_sftp_fstat_ex(handle.get(), &attributes, 0) != 0) mConnection.Raise();
    if ((attributes.flags & LIBSSH2_SFTP_ATTR_SIZE) && attributes.filesize != bytes.size())
        throw SftpError{"the server holds " + std::to_string(attributes.filesize) + " of " +
                        std::to_string(bytes.size()) + " bytes"};
    if (handle.Close() != 0) mConnection.Raise();
    bool known = attributes.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS;
    return known ? static_cast<int>(attributes.permissions & 07777) : -1;
}

void SftpSession::Replace(const std::string& temporary, const std::string& path, bool targetExists,
                          std::vector<std::string>* notes) {
    bool atomic = false;
    try {
        Run([&] {
            SftpPosixRename& extensions = mConnection.Extensions();
            atomic = extensions.OffersPosixRename();
            if (atomic) extensions.Rename(temporary, path);
        });
        if (atomic) return;
        // Without the extension a plain rename may still replace (a server whose rename overwrites).
        Run([&] { Rename(temporary, path, LIBSSH2_SFTP_RENAME_OVERWRITE | LIBSSH2_SFTP_RENAME_ATOMIC); });
        return;
    } catch (const SftpError& error) {
        bool refused = error.status == LIBSSH2_FX_FAILURE || error.status == LIBSSH2_FX_FILE_ALREADY_EXISTS;
        if (atomic || !refused || !targetExists) {
            DeleteQuietly(temporary);
            Raise("Cannot save", path, error);
        }
    }
    // The server will not rename onto an existing file: move the old one aside, move the new one in, and
    // only then delete the old one.
    std::string old = TemporaryNames::Aside(path);
    bool movedAside = false;
    try {
        Run([&] {
            Rename(path, old, 0);
            movedAside = true;
            Rename(temporary, path, 0);
        });
    } catch (const SftpError& error) {
        if (movedAside) {
            try {
                Run([&] { Rename(old, path, 0); });
            } catch (const SftpError&) {
                // The failure that brought us here is the one to tell.
            }
        }
        DeleteQuietly(temporary);
        Raise("Cannot save", path, error);
    }
    Note(notes, "The server would not replace " + FullPath(path) + " in one step; it was replaced in two.");
    try {
        Run([&] { Unlink(old); });
    } catch (const SftpError&) {
        Note(notes,
             "The old copy of " + FullPath(path) + " could not be deleted; it is " + FullPath(old) + ".");
    }
}

void SftpSession::Rename(const std::string& from, const std::string& to, long flags) {
    if (libssh2_sftp_rename_ex(mConnection.Sftp(), from.c_str(), Length(from), to.c_str(), Length(to),
                               flags) != 0)
        mConnection.Raise();
}

std::string SftpSession::SaveTarget(const std::string& path) {
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    LIBSSH2_SFTP* sftp = mConnection.Sftp();
    if (libssh2_sftp_stat_ex(sftp, path.c_str(), Length(path), LIBSSH2_SFTP_LSTAT, &attributes) != 0 ||
        !(attributes.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS) || !LIBSSH2_SFTP_S_ISLNK(attributes.permissions))
        return path;
    // A link is saved through: the file it points at is replaced, and the link stays as it is.
    std::string resolved(4096, '\0');
    int length = libssh2_sftp_symlink_ex(sftp, path.c_str(), Length(path), resolved.data(),
                                         static_cast<unsigned int>(resolved.size()), LIBSSH2_SFTP_REALPATH);
    if (length <= 0) return path;  // a link to nothing: the save makes a file in its place
    resolved.resize(static_cast<size_t>(length));
    return resolved;
}

void SftpSession::RemoveLeftovers(const std::string& path) {
    // Temporary files of a save that never finished (Penwick killed on the way) are removed by a later
    // save of the same file, once surely no save is still writing them.
    const std::string name = SftpNames::NameOf(path);
    const int64_t now = std::time(nullptr);
    std::vector<std::string> leftovers;
    try {
        Run([&] {
            std::vector<RemoteListedEntry> entries;
            ListOnce(SftpNames::ParentOf(path), entries);
            leftovers.clear();
            for (const RemoteListedEntry& listed : entries)
                if (!listed.entry.isFolder && !listed.isLink &&
                    TemporaryNames::IsLeftover(listed.entry, name, now))
                    leftovers.push_back(SftpNames::ParentOf(path) + listed.entry.name);
        });
    } catch (const SftpError&) {
        return;  // a folder that cannot be listed: the save itself tells what is wrong, if anything
    }
    for (const std::string& leftover : leftovers)
        DeleteQuietly(leftover);
}
