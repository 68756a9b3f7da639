// RemoteSession::Upload: the new bytes go to a temporary file beside the target and take its place only
// once the server holds all of them, so the old file stays whole until then and nobody reading the
// target ever sees half a file.
#include "components/remote/RemoteSession.h"

#include "components/base/Failure.h"
#include "components/remote/RemoteSessionImpl.h"

#include <cstdio>

namespace {

std::string Octal(int permissions) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", permissions & 07777);
    return text;
}

void Note(std::vector<std::string>* notes, const std::string& note) {
    if (notes) notes->push_back(note);
}

}  // namespace

void RemoteSession::Upload(const std::string& path, std::string_view bytes, const TransferProgress& progress,
                           std::vector<std::string>* notes) {
    if (mImpl->sftp) return mImpl->sftp->Upload(path, bytes, progress, notes);
    Impl& impl = *mImpl;
    RemoteRequests& requests = impl.requests;
    bool isFolder = false;
    RemoteStat target = impl.Look(path, isFolder);
    // Replacing in two steps would move a folder aside and put the file in its place.
    if (isFolder) throw Failure("Cannot save " + impl.FullPath(path) + ": there is a folder of that name.");
    std::string temporary = Impl::NameBeside(path, "penwick");
    // SFTP creates the file with the target's permissions, so a private file is never readable by others,
    // not even while it is on its way.
    int creating = target.permissions >= 0 ? (target.permissions & 0777) : -1;
    CURLcode code = requests.Send(temporary, bytes, progress, creating);
    if (code != CURLE_OK) {
        std::string cause = impl.connection.Cause(code);
        impl.DeleteQuietly(temporary);
        requests.RaiseCallbackError();
        if (code == CURLE_ABORTED_BY_CALLBACK)
            throw Failure("Cancelled saving " + impl.FullPath(path) +
                          "; the file on the server is unchanged.");
        throw Failure("Cannot save " + impl.FullPath(path) + ": " + cause);
    }
    RemoteStat sent;
    bool sizeKnown = false;  // only an empty file has no size here: nobody else touches this one
    code = requests.Probe(temporary, sent, sizeKnown);
    if (code != CURLE_OK || sent.size != bytes.size()) {
        std::string cause = code != CURLE_OK ? impl.connection.Cause(code)
                                             : "the server holds " + std::to_string(sent.size) + " of " +
                                                   std::to_string(bytes.size()) + " bytes";
        impl.DeleteQuietly(temporary);
        throw Failure("Cannot save " + impl.FullPath(path) + ": " + cause +
                      "; the file on the server is unchanged.");
    }
    impl.Replace(temporary, path, target.exists, notes);
    if (target.exists && target.permissions >= 0) {
        code = requests.Run({requests.ChmodCommand(path, target.permissions)});
        if (code != CURLE_OK)
            Note(notes, "The server would not set the permissions of " + impl.FullPath(path) + " back to " +
                            Octal(target.permissions) + ".");
    }
}

void RemoteSession::Impl::Replace(const std::string& temporary, const std::string& path, bool targetExists,
                                  std::vector<std::string>* notes) {
    CURLcode code = requests.Run(requests.RenameCommands(temporary, path));
    if (code == CURLE_OK) return;
    std::string cause = connection.Cause(code);
    if (code != CURLE_QUOTE_ERROR || !targetExists) {
        DeleteQuietly(temporary);
        throw Failure("Cannot save " + FullPath(path) + ": " + cause);
    }
    // Some servers (OpenSSH's SFTP among them) will not rename onto an existing file: move the old one
    // aside, move the new one in, and only then delete the old one.
    std::string old = NameBeside(path, "penwick-old");
    code = requests.Run(requests.RenameCommands(path, old));
    bool movedAside = code == CURLE_OK;
    if (movedAside) code = requests.Run(requests.RenameCommands(temporary, path));
    if (code != CURLE_OK) {
        cause = connection.Cause(code);
        if (movedAside) PutBack(old, path);
        DeleteQuietly(temporary);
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
