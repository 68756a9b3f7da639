// RemoteSession::Upload: the new bytes go to a temporary file beside the target and take its place only
// once the server holds all of them, so the old file stays whole until then and nobody reading the
// target ever sees half a file. The temporary copy is never more open than the file: over FTP it is made
// in a folder that only its owner can enter, and gets the file's own mode before it takes the file's name
// (a rename out of that folder, on the same file system: still one step).
#include "components/remote/RemoteSession.h"

#include "components/base/Failure.h"
#include "components/base/Sentences.h"
#include "components/remote/RemoteSessionImpl.h"
#include "components/remote/TemporaryNames.h"
#include "components/remote/UploadNotes.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

namespace {

using UploadNotes::Note;
using UploadNotes::Octal;

// A server's answer ("550 Permission denied") rather than something libcurl says.
bool IsServerReply(const std::string& cause) {
    return cause.size() >= 4 && (cause[0] == '4' || cause[0] == '5') && std::isdigit(uint8_t(cause[1])) &&
           std::isdigit(uint8_t(cause[2])) && (cause[3] == ' ' || cause[3] == '-');
}

// Whatever way a save ends, its private folder goes; before its temporary copy took the file's place,
// the copy goes too.
class TemporaryCopy {
public:
    explicit TemporaryCopy(std::function<void(bool placed)> remove) : mRemove(std::move(remove)) {}
    ~TemporaryCopy() { mRemove(mPlaced); }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    void Placed() { mPlaced = true; }

private:
    std::function<void(bool)> mRemove;
    bool mPlaced = false;
};

const char* const kUnchanged = "the file on the server is unchanged";
const char* const kCutShort = "the file on the server may be cut short";

}  // namespace

void RemoteSession::Upload(const std::string& requested, std::string_view bytes,
                           const TransferProgress& progress, std::vector<std::string>* notes) {
    if (mImpl->sftp) return mImpl->sftp->Upload(requested, bytes, progress, notes);
    Impl& impl = *mImpl;
    RemoteRequests& requests = impl.requests;
    RemoteStat target;
    std::vector<RemoteListedEntry> folder;
    const std::string path = impl.SaveTarget(requested, target, folder);
    impl.DeleteLeftovers(path, folder);
    const int mode = target.exists && target.permissions >= 0 ? target.permissions & 07777 : -1;
    // A new file gets the server's default mode, as it would from any other program.
    const std::string privateFolder = mode >= 0 ? impl.MakePrivateFolder(path) : std::string();
    const std::string temporary =
        privateFolder.empty() ? TemporaryNames::Beside(path) : privateFolder + "/" + Impl::NameOf(path);
    TemporaryCopy copy([&impl, temporary, privateFolder](bool placed) {
        if (!placed) impl.DeleteQuietly(temporary);
        if (!privateFolder.empty()) impl.RemoveFolderQuietly(privateFolder);
    });
    const bool privately =
        !privateFolder.empty() || (mode >= 0 && impl.CreatePrivately(temporary, path, target, notes));
    CURLcode code = requests.Send(temporary, bytes, progress);
    if (code != CURLE_OK) {
        // Without a mode the copy was not made beforehand: this store is the one that creates it.
        if (mode < 0) impl.RaiseIfNewFilesRefused(path, target, code);
        std::string cause = impl.StepCause("store the temporary copy", code);
        requests.RaiseCallbackError();
        if (code == CURLE_ABORTED_BY_CALLBACK)
            throw Failure(Sentences::Joined("Cancelled saving " + impl.FullPath(path), kUnchanged));
        throw Failure(Sentences::Joined("Cannot save " + impl.FullPath(path) + ": " + cause, kUnchanged));
    }
    RemoteStat sent;
    bool sizeKnown = false;  // only an empty file has no size here: nobody else touches this one
    code = requests.Probe(temporary, sent, sizeKnown);
    if (code != CURLE_OK || sent.size != bytes.size()) {
        std::string cause = code != CURLE_OK ? impl.StepCause("check the temporary copy", code)
                                             : "the server holds " + std::to_string(sent.size) + " of " +
                                                   std::to_string(bytes.size()) + " bytes";
        throw Failure(Sentences::Joined("Cannot save " + impl.FullPath(path) + ": " + cause, kUnchanged));
    }
    // Its own mode before its own name: the file never shows another one.
    bool modeGiven = privately && requests.Run({requests.ChmodCommand(temporary, mode)}) == CURLE_OK;
    impl.Replace(temporary, path, target.exists, notes);
    copy.Placed();
    if (mode >= 0 && !modeGiven) {
        code = requests.Run({requests.ChmodCommand(path, mode)});
        if (code != CURLE_OK)
            Note(notes, "The server would not set the permissions of " + impl.FullPath(path) + " back to " +
                            Octal(mode) + ".");
    }
}

void RemoteSession::UploadInPlace(const std::string& requested, std::string_view bytes,
                                  const TransferProgress& progress) {
    if (mImpl->sftp) return mImpl->sftp->UploadInPlace(requested, bytes, progress);
    Impl& impl = *mImpl;
    RemoteRequests& requests = impl.requests;
    RemoteStat target;
    std::vector<RemoteListedEntry> folder;
    const std::string path = impl.SaveTarget(requested, target, folder);
    // Written in place only over a file that is there: a new one would need the folder's leave.
    if (!target.exists)
        throw Failure("Cannot save " + impl.FullPath(path) + ": it is no longer on the server.");
    CURLcode code = requests.Send(path, bytes, progress);
    if (code != CURLE_OK) {
        std::string cause = impl.StepCause("store the file", code);
        requests.RaiseCallbackError();
        if (code == CURLE_ABORTED_BY_CALLBACK)
            throw Failure(Sentences::Joined("Cancelled saving " + impl.FullPath(path), kCutShort));
        throw Failure(Sentences::Joined("Cannot save " + impl.FullPath(path) + ": " + cause, kCutShort));
    }
    RemoteStat sent;
    bool sizeKnown = false;
    code = requests.Probe(path, sent, sizeKnown);
    if (code != CURLE_OK || sent.size != bytes.size()) {
        std::string cause = code != CURLE_OK ? impl.StepCause("check the file", code)
                                             : "the server holds " + std::to_string(sent.size) + " of " +
                                                   std::to_string(bytes.size()) + " bytes";
        throw Failure(Sentences::Joined("Cannot save " + impl.FullPath(path) + ": " + cause, kCutShort));
    }
    // A server that stores by making the file anew gives it its default mode: set the old one again.
    if (target.permissions >= 0) requests.Run({requests.ChmodCommand(path, target.permissions & 07777)});
}

void RemoteSession::Impl::RaiseIfNewFilesRefused(const std::string& path, const RemoteStat& target,
                                                 CURLcode code) {
    if (!target.exists) return;
    // The server's own answer (over FTPS libcurl may report the store's end in other words).
    const std::string reply = connection.Cause(code);
    // 550 and 553: the server will not make a file of that name there (not a passing 4xx, not a full disk).
    if (reply.rfind("550", 0) != 0 && reply.rfind("553", 0) != 0) return;
    const std::string refusal = Sentences::Joined(
        "Cannot save " + FullPath(path) + ": " + StepCause("create the temporary copy", code), kUnchanged);
    // Writing in place is offered only where the server lets the file itself be written.
    if (requests.ProbeWrite(path) != CURLE_OK) throw Failure(refusal);
    throw NewFilesRefused(refusal);
}

std::string RemoteSession::Impl::MakePrivateFolder(const std::string& path) {
    const std::string folder = TemporaryNames::Beside(path);
    // Private while still empty, so nobody who looked in meanwhile holds anything.
    CURLcode code = requests.Run({requests.MakeFolderCommand(folder), requests.ChmodCommand(folder, 0700)});
    if (code != CURLE_OK && code != CURLE_QUOTE_ERROR)
        throw Failure(Sentences::Joined("Cannot save " + FullPath(path) + ": " +
                                            StepCause("make a folder for the temporary copy", code),
                                        kUnchanged));
    // Private as the listing shows it, not as a reply claims, before any byte goes in.
    std::vector<RemoteListedEntry> listing;
    if (code == CURLE_OK) code = requests.ListFolder(ParentOf(path), listing);
    const bool isPrivate =
        code == CURLE_OK && std::any_of(listing.begin(), listing.end(), [&](const RemoteListedEntry& e) {
            return e.entry.name == NameOf(folder) && e.entry.isFolder && !e.isLink && e.permissions >= 0 &&
                   (e.permissions & 077) == 0;
        });
    if (isPrivate) return folder;
    // A server that makes no folders here, or no private ones: the copy goes beside the file, made
    // private just after it is made.
    RemoveFolderQuietly(folder);
    return {};
}

bool RemoteSession::Impl::CreatePrivately(const std::string& temporary, const std::string& path,
                                          const RemoteStat& target, std::vector<std::string>* notes) {
    CURLcode code = requests.Send(temporary, {}, {});
    if (code != CURLE_OK) RaiseIfNewFilesRefused(path, target, code);
    if (code != CURLE_OK)
        throw Failure(Sentences::Joined("Cannot save " + FullPath(path) + ": " +
                                            StepCause("create the temporary copy", code),
                                        kUnchanged));
    code = requests.Run({requests.ChmodCommand(temporary, 0600)});
    if (code == CURLE_OK) return true;
    if (code != CURLE_QUOTE_ERROR)
        throw Failure(Sentences::Joined("Cannot save " + FullPath(path) + ": " +
                                            StepCause("make the temporary copy private", code),
                                        kUnchanged));
    Note(notes,
         "The server " + address.Display() +
             " does not set permissions (SITE CHMOD): while a file is saved, its temporary copy has the "
             "server's default permissions.");
    return false;
}

std::string RemoteSession::Impl::StepCause(const std::string& step, CURLcode code) const {
    std::string cause = connection.Cause(code);
    if (IsServerReply(cause)) return "the server refused to " + step + ": " + cause;
    return "could not " + step + ": " + cause;
}

std::string RemoteSession::Impl::SaveTarget(const std::string& path, RemoteStat& stat,
                                            std::vector<RemoteListedEntry>& folder) {
    std::string current = path, pointsTo;
    // A link stays a link: the file it points to is the one written. A few hops at most, against loops.
    for (int hops = 0;; ++hops) {
        bool isFolder = false;
        stat = Look(current, isFolder, &folder);
        if (!stat.exists) {
            // Not there as a file: perhaps a link to nothing, which only the listing shows.
            RemoteListedEntry entry;
            bool listed = false;
            Find(current, entry, listed, &folder);
        }
        // A target the server does not show (outside what the account sees) is not made anew.
        if (hops > 0 && !stat.exists)
            throw Failure("Cannot save " + FullPath(path) + ": it is a link to " + pointsTo +
                          ", which the server does not show.");
        // Replacing in two steps would move a folder aside and put the file in its place.
        if (isFolder) throw Failure("Cannot save " + FullPath(path) + ": there is a folder of that name.");
        const RemoteListedEntry* link = nullptr;
        for (const RemoteListedEntry& entry : folder)
            if (entry.isLink && entry.entry.name == NameOf(current)) link = &entry;
        if (!link) return current;
        pointsTo = link->entry.linkTarget;
        if (pointsTo.empty() || hops == 8)
            throw Failure("Cannot save " + FullPath(path) +
                          ": it is a link whose file the server does not show.");
        current = pointsTo.front() == '/' ? pointsTo : ParentOf(current) + pointsTo;
    }
}

void RemoteSession::Impl::DeleteLeftovers(const std::string& path,
                                          const std::vector<RemoteListedEntry>& folder) {
    const int64_t now = std::time(nullptr);
    for (const RemoteListedEntry& listed : folder) {
        if (listed.isLink || !TemporaryNames::IsLeftover(listed.entry, NameOf(path), now)) continue;
        const std::string leftover = ParentOf(path) + listed.entry.name;
        if (!listed.entry.isFolder) {
            DeleteQuietly(leftover);
            continue;
        }
        // A private folder of a save: it holds that save's copy and nothing else, as old as it.
        if (listed.permissions < 0 || (listed.permissions & 077) != 0) continue;
        std::vector<RemoteListedEntry> inside;
        CURLcode code = requests.ListFolder(leftover, inside);
        if (code != CURLE_OK && code != CURLE_REMOTE_FILE_NOT_FOUND) continue;
        const bool onlyAnOldCopy =
            inside.size() <= 1 && std::all_of(inside.begin(), inside.end(), [&](const auto& e) {
                return !e.entry.isFolder && !e.isLink && TemporaryNames::IsOldEnough(e.entry.modified, now);
            });
        if (!onlyAnOldCopy) continue;
        for (const RemoteListedEntry& copy : inside)
            DeleteQuietly(leftover + "/" + copy.entry.name);
        RemoveFolderQuietly(leftover);
    }
}

void RemoteSession::Impl::Replace(const std::string& temporary, const std::string& path, bool targetExists,
                                  std::vector<std::string>* notes) {
    CURLcode code = requests.Run(requests.RenameCommands(temporary, path));
    if (code == CURLE_OK) return;
    std::string cause = StepCause("put the temporary copy in the file's place", code);
    if (code != CURLE_QUOTE_ERROR || !targetExists)
        throw Failure("Cannot save " + FullPath(path) + ": " + cause);
    // Some servers will not rename onto an existing file: move the old one aside, move the new one in, and
    // only then delete the old one.
    std::string old = TemporaryNames::Aside(path);
    code = requests.Run(requests.RenameCommands(path, old));
    bool movedAside = code == CURLE_OK;
    if (movedAside) code = requests.Run(requests.RenameCommands(temporary, path));
    if (code != CURLE_OK) {
        cause = StepCause(
            movedAside ? "put the temporary copy in the file's place" : "move the old file aside", code);
        if (movedAside) PutBack(old, path);
        throw Failure("Cannot save " + FullPath(path) + ": " + cause);
    }
    Note(notes, "The server would not replace " + FullPath(path) + " in one step; it was replaced in two.");
    if (requests.Run({requests.DeleteCommand(old)}) != CURLE_OK)
        Note(notes,
             "The old copy of " + FullPath(path) + " could not be deleted; it is " + FullPath(old) + ".");
}

void RemoteSession::Impl::PutBack(const std::string& old, const std::string& path) {
    try {
        requests.Run(requests.RenameCommands(old, path));
    } catch (const Failure&) {
        // The failure that brought us here is the one to tell.
    }
}
