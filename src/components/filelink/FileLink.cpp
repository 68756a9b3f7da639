/*
 * Ties a tab to the file it names, on this computer or on a server, and opens, reads and saves it
 * there. The dialogs put their choice in mInfo, and reads and saves take a FileInfo and work
 * through Run, which shows progress and hands back what the work throws. Server work goes over the
 * link's own session or, for a file on another server, one from SessionFor. Reads and saves leave
 * a size and time in mStamps, and later saves compare against it to notice changes made by others.
 * mLastFailed tells a failure from a file that is simply not there.
 */
#include "components/filelink/FileLink.h"

#include "components/base/Failure.h"
#include "components/filelink/UploadPortal.h"
#include "components/text/SafeFile.h"
#include "components/text/TextBlock.h"
#include "components/text/TextSizeLimit.h"
#include "platform/Platform.h"

#include <QDir>

#include <filesystem>

#include <sys/stat.h>

FileLink::FileLink(Platform& platform, QWidget* owner, FileLinkServices services)
    : mPlatform(platform), mOwner(owner), mServices(std::move(services)) {}

FileLink::~FileLink() = default;

// --- the connection ---

bool FileLink::IsConnected() const {
    // A session object outlives its connection, so having one is not enough; StayConnected relies
    // on that to connect it again.
    return mSession && mSession->IsConnected();
}

// Revives a dropped connection with the address and credentials the session already holds, without
// a dialog. A link that never had a session gets false.
bool FileLink::StayConnected() {
    if (IsConnected()) return true;
    if (!mSession) return false;
    try {
        Run("Connecting to " + mSession->Address().Display(),
            [&](const TransferProgress&) { mSession->Connect(); });
    } catch (const Cancelled&) {
        // Cancel is passed on and not turned into false, or ChooseSaveTarget would go on to ask
        // where to save after the user had stopped.
        throw;
    } catch (const std::exception&) {
        return false;  // the server is gone or refuses: the caller asks anew
    }
    return IsConnected();
}

// Suggests the current session's server, else the server of the named file, else nothing. The two
// strings are neither read nor filled in.
void FileLink::Connect(std::string&, std::string&) {
    std::optional<ServerAddress> last;
    if (mSession)
        last = mSession->Address();
    else if (mInfo.IsRemote())
        last = mInfo.Server();
    AskAndConnect(last);
}

// Cancelling the dialog returns quietly, so callers check the connection afterwards. A failed
// connection throws out of Run.
void FileLink::AskAndConnect(const std::optional<ServerAddress>& suggested) {
    if (!mServices.dialogs || !mServices.trust) return;
    const std::optional<ConnectAnswer> answer = mServices.dialogs->AskConnection(mOwner, suggested);
    if (!answer) return;
    auto session = std::make_shared<RemoteSession>(answer->address, answer->credentials, *mServices.trust);
    Run("Connecting to " + answer->address.Display(), [&](const TransferProgress&) { session->Connect(); });
    // Set after Run has succeeded: if connecting throws, the link keeps its earlier session and
    // folder.
    mSession = session;
    mFolder = answer->address.startFolder.empty() ? "/" : answer->address.startFolder;
    // File names are appended straight to the folder, so it has to end in a slash: "/pub" becomes
    // "/pub/", and an empty start folder became "/" above.
    if (mFolder.back() != '/') mFolder += '/';
}

// Finds a session for the server in three steps: the link's own if it is on that server, a new one
// from known credentials, or the connection dialog if mayAsk allows it. Null means none could be
// had; a connection that fails throws.
std::shared_ptr<RemoteSession> FileLink::SessionFor(const ServerAddress& server, bool mayAsk) {
    // Servers are compared by Key(), and the session is handed back without checking that it is
    // still connected.
    if (mSession && mSession->Address().Key() == server.Key()) return mSession;
    if (!mServices.trust) return nullptr;
    std::optional<Credentials> credentials;
    if (mServices.knownCredentials) credentials = mServices.knownCredentials(server);
    if (!credentials) {
        // A link that has not connected yet may ask; one already on another server keeps it.
        if (!mayAsk || mSession) return nullptr;
        AskAndConnect(server);
        // The user may have picked another server in the dialog. The link then stays on that one,
        // but it is no use for the file asked about.
        return mSession && mSession->Address().Key() == server.Key() ? mSession : nullptr;
    }
    auto session = std::make_shared<RemoteSession>(server, *credentials, *mServices.trust);
    Run("Connecting to " + server.Display(), [&](const TransferProgress&) { session->Connect(); });
    // A link without a session adopts this one. Otherwise the new session serves just the caller,
    // and the tab stays on its own server.
    if (!mSession) mSession = session;
    return session;
}

bool FileLink::ConnectTo(const ServerAddress& server, bool mayAsk) {
    if (!SessionFor(server, mayAsk)) return false;
    // SessionFor may have succeeded with a session for this call alone, which does not make the
    // link connected to that server.
    if (!mSession || mSession->Address().Key() != server.Key()) return false;
    if (mFolder.empty()) mFolder = server.startFolder.empty() ? "/" : server.startFolder;
    return IsConnected();
}

// Callers capture locals by reference and read the results on the next line, so the work must have
// ended when RunWork returns.
void FileLink::Run(const std::string& label, const LongWork& work) {
    mPlatform.RunWork(mOwner, QString::fromStdString(label), work);
}

// --- the dialogs ---

BrowseAnswer FileLink::Browse(bool save, const std::string& filter, int filterIndex,
                              const std::string& offeredName) {
    if (!IsConnected() || !mServices.dialogs) return {};
    BrowseRequest request;
    request.save = save;
    request.filter = filter;
    request.filterIndex = filterIndex;
    // Starts in the folder of the named file if it is on the connected server, else in the folder
    // last used. This reads mInfo, so the dialogs clear mInfo after calling Browse and not before.
    request.folder = mInfo.IsRemote() && mInfo.Server().Key() == mSession->Address().Key()
                         ? mInfo.ServerFolder()
                         : mFolder;
    request.offeredName = offeredName;
    request.offerThisComputer = save;
    return mServices.dialogs->Browse(mOwner, *mSession, request);
}

// Leaves the link naming no file when the user cancels; a caller that wants the earlier file back
// must keep it, as FileInfoGuard does.
void FileLink::ShowOpenDialog(const std::string& filter, int filterIndex) {
    const std::string path = Browse(false, filter, filterIndex, {}).path;
    mInfo = FileInfo();
    if (path.empty()) return;
    mInfo.SetServerFile(mSession->Address(), path);
    mFolder = mInfo.ServerFolder();
}

void FileLink::ShowSaveDialog(const std::string& filter, int filterIndex, const std::string& offeredName) {
    // Kept because mInfo is cleared before the local dialog opens, and that dialog starts in the
    // earlier file's folder.
    const FileInfo before = mInfo;
    const BrowseAnswer answer = Browse(true, filter, filterIndex, offeredName);
    mInfo = FileInfo();
    if (answer.thisComputer) {
        ShowLocalSaveDialog(before, offeredName);
        return;
    }
    if (answer.path.empty()) return;
    mInfo.SetServerFile(mSession->Address(), answer.path);
    mFolder = mInfo.ServerFolder();
}

// Asks "computer or server" just when there is no connection to use; with one, the server dialog
// opens and itself offers this computer. With no dialogs service the local dialog comes straight
// up. The choice ends up in mInfo, which names no file after a cancel.
void FileLink::ChooseSaveTarget(const std::string& filter, int filterIndex, const std::string& offeredName) {
    if (!StayConnected() && mServices.dialogs) {
        const int choice = mPlatform.AskChoice(
            mOwner,
            QStringLiteral("Where would you like to save %1?").arg(QString::fromStdString(mNameInQuestions)),
            QStringLiteral("Save where?"),
            {QStringLiteral("On this &computer..."), QStringLiteral("On a &server...")});
        // Choices count from 0 in the order listed, so 1 is the server and a negative number means
        // the question was dismissed.
        if (choice == 1) {
            std::string unused1, unused2;
            Connect(unused1, unused2);
        }
        // Choosing the server and then cancelling the connection dialog counts as cancelling the
        // save; it does not fall through to the local dialog.
        if (choice < 0 || (choice == 1 && !IsConnected())) {
            mInfo = FileInfo();
            return;
        }
    }
    if (IsConnected()) {
        ShowSaveDialog(filter, filterIndex, offeredName);
        return;
    }
    const FileInfo before = mInfo;
    mInfo = FileInfo();
    ShowLocalSaveDialog(before, offeredName);
}

// Expects mInfo to be cleared already, so that returning on a cancel leaves it naming no file.
void FileLink::ShowLocalSaveDialog(const FileInfo& before, const std::string& offeredName) {
    FileDialogRequest request;
    request.title = QStringLiteral("Save As");
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    request.save = true;
    // A local file's own folder first, then the folder last saved in, then the user's home.
    std::string folder = before.NamesFile() && !before.IsRemote() ? before.FolderPath() : mLocalFolder;
    // The other two sources end with a separator and the home path does not: "/home/user" needs
    // the slash to give "/home/user/notes.txt".
    if (folder.empty()) folder = QDir::homePath().toStdString() + '/';
    request.fileName = QString::fromStdString(folder + offeredName);
    const QString path = mPlatform.FileDialog(mOwner, request);
    if (path.isEmpty()) return;
    mInfo.SetFullPath(path.toStdString());
    mLocalFolder = mInfo.FolderPath();
}

// --- reading ---

bool FileLink::ReadFile(const FileInfo& info, TextBlock& block, const AfterRead& then) {
    mLastFailed = false;
    if (info.FilePath().empty()) return false;
    if (info.IsRemote()) return ReadServerFile(info, block);
    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(info.FilePath(), sizeError);
    // Checked before loading, so an oversized file is not read into memory. If the size cannot be
    // had, the read itself decides what to report.
    if (!sizeError && size > TextSizeLimit::kLargest) {
        mLastFailed = true;
        throw TextTooLarge(TextSizeLimit::TooLarge(info.FilePath(), size));
    }
    bool read = false;
    // Off the window's thread: a 100 MB file takes a moment, and a network share may take many.
    Run("Reading " + info.FilePath(), [&](const TransferProgress& progress) {
        bool stopped = false;
        // Remembers a stop: once progress has returned false, later calls return false too, and
        // the check after the read still sees it.
        const TransferProgress watched = [&](uint64_t done, uint64_t total) {
            stopped = stopped || (progress && !progress(done, total));
            return !stopped;
        };
        // A stamp only when the file stayed the same while it was read: a later copy of it must hold
        // exactly the bytes read.
        const std::optional<Stamp> before = LocalStamp(info.FilePath());
        read = block.LoadFromFile(info.FilePath(), watched);
        RefuseLargeText(info.FilePath(), block);
        const std::optional<Stamp> after = LocalStamp(info.FilePath());
        // With size and time equal before and after, the stamp belongs to the bytes read.
        // Otherwise an old stamp is dropped too, as it would describe another state of the file.
        if (read && before && before == after)
            mStamps[StampKey(info)] = *after;
        else
            mStamps.erase(StampKey(info));
        // The follow-up runs inside the same work, so it shares the progress display and Cancel
        // with the read.
        if (read && then) then(watched);
        // Raised inside the work, so that the runner hands it back as Cancelled.
        if (stopped) throw Failure("Cancelled reading " + info.FilePath() + ".");
    });
    if (!read) {
        std::error_code error;
        // The read failed, so existence decides: a file that is there was unreadable, one that is
        // not is merely missing.
        mLastFailed = std::filesystem::exists(info.FilePath(), error);
        return false;
    }
    return true;
}

bool FileLink::ReadServerFile(const FileInfo& info, TextBlock& block) {
    // Reading does not open the connection dialog: without the link's session or known credentials
    // it fails with a message.
    const std::shared_ptr<RemoteSession> session = SessionFor(info.Server(), false);
    if (!session) {
        mLastFailed = true;
        throw Failure("Cannot read " + info.RemotePath() + ": there is no connection to " +
                      info.Server().Display() + ".");
    }
    const std::string path = info.ServerFolder() + info.FileName();
    std::optional<std::string> bytes;
    try {
        Run("Reading " + info.RemotePath(), [&](const TransferProgress& progress) {
            // Asked before the download for two reasons: an oversized file is refused before its
            // bytes travel, and a change made during the download leaves the older stamp, so the
            // next save notices it.
            const RemoteStat stat = session->Stat(path);
            if (stat.size > TextSizeLimit::kLargest)
                throw TextTooLarge(TextSizeLimit::TooLarge(info.RemotePath(), stat.size));
            bytes = session->Download(path, progress, stat.size);
            if (bytes) mStamps[StampKey(info)] = {stat.size, stat.modified};
        });
    } catch (...) {
        mLastFailed = true;
        throw;
    }
    if (!bytes) {
        // No bytes may mean a missing file or one the server withholds. This throws for the
        // second, so the false below means not there.
        RefuseWhatIsThere(*session, info);
        return false;
    }
    // Decoding can make the text larger than the download was, so the limit is checked a second
    // time below.
    block.LoadFromBytes(std::move(*bytes));
    try {
        RefuseLargeText(info.RemotePath(), block);
    } catch (...) {
        mLastFailed = true;
        throw;
    }
    return true;
}

void FileLink::RefuseLargeText(const std::string& name, TextBlock& block) {
    // A file within the limit may still grow past it once decoded (UTF-16 of most scripts).
    if (block.Size() <= TextSizeLimit::kLargest) return;
    const uint64_t size = block.Size();
    // Frees the oversized text before throwing. The size was taken first because the message needs
    // it.
    block.Reset(0);
    throw TextTooLarge(TextSizeLimit::TooLarge(name, size, true));
}

void FileLink::RefuseWhatIsThere(RemoteSession& session, const FileInfo& info) {
    // An FTP server answers a folder, or a file it will not hand over, as it answers a file that is not
    // there; its listing tells them apart. A link to nothing is not there: its first save makes the file.
    std::optional<RemoteEntry> listed;
    try {
        Run("Looking for " + info.RemotePath(), [&](const TransferProgress&) {
            for (const RemoteEntry& entry : session.List(info.ServerFolder()))
                if (entry.name == info.FileName()) listed = entry;
            if (listed) session.LookThrough(info.ServerFolder() + info.FileName(), *listed);
        });
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        return;  // no folder to hold it: not there
    }
    // An entry still marked as a link after LookThrough, and not as a folder, counts as absent,
    // like a name that is not listed.
    if (!listed || (listed->isLink && !listed->isFolder)) return;
    mLastFailed = true;
    throw Failure("Cannot read " + info.RemotePath() +
                  (listed->isFolder ? ": it is a folder." : ": the server would not send it."));
}

// Reads from the server while connected, else from this computer. Failures are not thrown: an
// empty result with mLastFailed set is a failure, and with it clear the file is missing or empty.
std::string FileLink::ReadText(const std::string& path) {
    mLastFailed = false;
    if (IsConnected()) {
        std::optional<std::string> bytes;
        try {
            Run("Reading " + mSession->Address().Display() + path,
                [&](const TransferProgress& progress) { bytes = mSession->Download(path, progress); });
        } catch (const std::exception&) {
            mLastFailed = true;
            return {};
        }
        if (!bytes) return {};
        TextBlock block;
        block.LoadFromBytes(std::move(*bytes));
        return block.Text();
    }
    std::string bytes;
    if (!FileExists(path)) return {};
    // ReadAll returns an error text, so an empty one means success.
    mLastFailed = !SafeFile::ReadAll(path, bytes).empty();
    if (mLastFailed) return {};
    TextBlock block;
    block.LoadFromBytes(std::move(bytes));
    return block.Text();
}

bool FileLink::FileExists(const std::string& path) {
    mLastFailed = false;
    if (IsConnected()) {
        bool exists = false;
        try {
            Run("Looking for " + mSession->Address().Display() + path,
                [&](const TransferProgress&) { exists = mSession->Stat(path).exists; });
        } catch (const std::exception&) {
            mLastFailed = true;
        }
        return exists;
    }
    std::error_code error;
    // A folder of that name gives false here, as does a path that cannot be looked up.
    return std::filesystem::is_regular_file(path, error);
}

// --- writing ---

bool FileLink::SaveFile(const FileInfo& info, TextBlock& block) {
    mLastFailed = false;
    // A copy is needed because info may be mInfo itself (SaveText passes it), and asking for a
    // target rewrites mInfo meanwhile.
    FileInfo target = info;
    if (!target.NamesFile() && !AskWhereToSave(target)) return false;
    bool saved = false;
    try {
        if (target.IsRemote()) {
            saved = SaveServerFile(target, block);
        } else {
            // Declining to overwrite returns false with mLastFailed clear: nothing was written,
            // but nothing went wrong either.
            if (!MayOverwriteLocal(target)) return false;
            // Raised inside the work, so that one stopped by Cancel comes back as Cancelled.
            Run("Saving " + target.FilePath(), [&](const TransferProgress& progress) {
                saved = block.SaveToFile(target.FilePath(), progress);
                if (!saved) throw Failure(block.LastError());
                // The link's own write changes size and time; without a fresh stamp the next save
                // would take it for someone else's change.
                if (const std::optional<Stamp> stamp = LocalStamp(target.FilePath()))
                    mStamps[StampKey(target)] = *stamp;
            });
        }
    } catch (...) {
        mLastFailed = true;
        throw;
    }
    // The link takes the new name after the write succeeded. A refused or failed save leaves it on
    // the file it named before.
    if (saved) mInfo = target;
    return saved;
}

// Goes from session to change check to upload, and asks the user before anything is written. False
// means the user said no; failures throw.
bool FileLink::SaveServerFile(const FileInfo& info, TextBlock& block) {
    const std::shared_ptr<RemoteSession> session = SessionFor(info.Server(), true);
    if (!session)
        throw Failure("Cannot save " + info.RemotePath() + ": there is no connection to " +
                      info.Server().Display() + ".");
    if (ChangedByOthers(*session, info)) {
        const MsgAnswer answer = mPlatform.MsgBox(
            mOwner,
            QString::fromStdString(info.RemotePath() + " has changed on the server since it was opened.\n\n"
                                                       "Overwrite it with your version?"),
            MsgButtons::YesNo, MsgIcon::Exclamation, Platform::AppTitle());
        if (answer != MsgAnswer::Yes) return false;
    }
    // Encoded once, before the work starts, so the second attempt in place sends the same bytes as
    // the first.
    const std::string bytes = block.ToBytes();
    const std::string path = info.ServerFolder() + info.FileName();
    std::vector<std::string> notes;
    try {
        Run("Saving " + info.RemotePath(), [&](const TransferProgress& progress) {
            // Notes are gathered on the worker and shown after the work, when this thread is free
            // to open message boxes.
            session->Upload(path, bytes, progress, &notes);
            const RemoteStat stat = session->Stat(path);
            mStamps[StampKey(info)] = {stat.size, stat.modified};
        });
    } catch (const NewFilesRefused&) {
        // Reached when the folder takes no new files. Writing in place risks the existing file, so
        // it needs the user's consent.
        if (!MayWriteInPlace(info)) return false;
        Run("Saving " + info.RemotePath(), [&](const TransferProgress& progress) {
            session->UploadInPlace(path, bytes, progress);
            const RemoteStat stat = session->Stat(path);
            mStamps[StampKey(info)] = {stat.size, stat.modified};
        });
    }
    // A server's way of doing things is said once per link, not on every save.
    for (const std::string& note : notes)
        if (mNotesShown.insert(note).second)
            mPlatform.MsgBox(mOwner, QString::fromStdString(note), MsgButtons::OK, MsgIcon::Information,
                             Platform::AppTitle());
    return true;
}

bool FileLink::MayWriteInPlace(const FileInfo& info) {
    const std::string question =
        "The folder of " + info.RemotePath() +
        " does not allow new files, so Penwick cannot write a copy beside the file first.\n\nWrite " +
        info.FileName() +
        " in place instead? While it is written, a visitor may see a half-written file, and if the "
        "connection breaks, the file stays cut short.";
    return mPlatform.MsgBox(mOwner, QString::fromStdString(question), MsgButtons::YesNo, MsgIcon::Exclamation,
                            Platform::AppTitle()) == MsgAnswer::Yes;
}

// Compares size and time with those from the last read or save: 120 bytes then and 125 now brings
// up the question, and so does an equal size with another time.
bool FileLink::MayOverwriteLocal(const FileInfo& info) {
    const std::optional<Stamp> known = KnownStamp(info);
    const std::optional<Stamp> now = LocalStamp(info.FullPath());
    // A file never read or written here, one as it was, and one gone (the save makes it again) are
    // written without a question.
    if (!known || !now || *now == *known) return true;
    const MsgAnswer answer = mPlatform.MsgBox(
        mOwner,
        QString::fromStdString(info.FullPath() +
                               " changed on disk since you opened it.\n\nOverwrite it with your version?"),
        MsgButtons::YesCancel, MsgIcon::Exclamation, Platform::AppTitle());
    return answer == MsgAnswer::Yes;
}

// Takes the session as a parameter because a save may go over one that is not the link's own. A
// file without a stamp, or gone from the server, counts as unchanged, so the save writes it
// without asking.
bool FileLink::ChangedByOthers(RemoteSession& session, const FileInfo& info) {
    const auto known = mStamps.find(StampKey(info));
    if (known == mStamps.end()) return false;
    RemoteStat now;
    Run("Checking " + info.RemotePath(),
        [&](const TransferProgress&) { now = session.Stat(info.ServerFolder() + info.FileName()); });
    if (!now.exists) return false;
    return now.size != known->second.size || now.modified != known->second.modified;
}

// Local and server files share one map. Each method that touches mStamps must use this key, or
// stamps are not found again.
std::string FileLink::StampKey(const FileInfo& info) {
    return info.IsRemote() ? info.RemotePath() : info.FullPath();
}

std::optional<FileLink::Stamp> FileLink::KnownStamp(const FileInfo& info) const {
    const auto known = mStamps.find(StampKey(info));
    if (known == mStamps.end()) return std::nullopt;
    return known->second;
}

// Unlike ChangedByOthers, this counts a file that has gone as changed. With no stamp there is
// nothing to compare, and the answer is false.
bool FileLink::ChangedElsewhere(const FileInfo& info) {
    const std::optional<Stamp> known = KnownStamp(info);
    if (!known) return false;
    // A missing file has no stamp, and an empty optional differs from a filled one, so this is
    // true for it as well.
    if (!info.IsRemote()) return LocalStamp(info.FullPath()) != known;
    // Does not connect for the sake of the check: a file on a server other than the session's is
    // reported as unchanged.
    if (!mSession || mSession->Address().Key() != info.Server().Key()) return false;
    RemoteStat now;
    Run("Checking " + info.RemotePath(),
        [&](const TransferProgress&) { now = mSession->Stat(info.ServerFolder() + info.FileName()); });
    return !now.exists || now.size != known->size || now.modified != known->modified;
}

// Replaces the stamp held for the file, so later change checks measure against the one given here.
void FileLink::RememberStamp(const FileInfo& info, const Stamp& stamp) {
    mStamps[StampKey(info)] = stamp;
}

std::optional<FileLink::Stamp> FileLink::LocalStamp(const std::string& path) {
    struct stat status {};
    // Folders and devices get no stamp, just like a path that cannot be looked up.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    // Seconds and nanoseconds become one number, so 12 s and 5 ns give 12000000005. The cast comes
    // before the multiplication to keep it in 64 bits.
    return Stamp{static_cast<uint64_t>(status.st_size),
                 static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Writes other text in the encoding and kind of block, using a block of its own so the caller's
// text stays as it is. If the link names no file, SaveFile asks for one.
bool FileLink::SaveText(const std::string& text, TextBlock& block) {
    TextBlock out;
    out.SetText(text);
    out.SetEncoding(block.Encoding());
    out.SetKind(block.Kind());
    return SaveFile(mInfo, out);
}

bool FileLink::AskWhereToSave(FileInfo& info) {
    // The link names the chosen file once it is written there (SaveFile), not before.
    const FileInfo before = mInfo;
    ChooseSaveTarget("All Files (*.*)|*.*", 1, {});
    const FileInfo chosen = mInfo;
    // ChooseSaveTarget answers through mInfo, so the choice is copied out and the earlier name put
    // back, whether or not a file was chosen.
    mInfo = before;
    if (!chosen.NamesFile()) return false;
    info = chosen;
    return true;
}

// --- the upload portal ---

void FileLink::ShowUploadPortal() {
    if (!StayConnected()) {
        std::string a, b;
        Connect(a, b);
        // The user cancelled the connection dialog, so no portal opens.
        if (!IsConnected()) return;
    }
    // The portal uploads while the window goes on: it gets a connection of its own, never the tab's.
    const ServerAddress& server = mSession->Address();
    std::optional<Credentials> credentials;
    if (mServices.knownCredentials) credentials = mServices.knownCredentials(server);
    // The second connection needs credentials of its own; without known ones no portal is shown.
    if (!credentials) return;
    auto session = std::make_shared<RemoteSession>(server, *credentials, *mServices.trust);
    // Uploads start in the folder of the tab's file if it is on this server, else in the folder
    // last used.
    const std::string folder =
        mInfo.IsRemote() && mInfo.Server().Key() == server.Key() ? mInfo.ServerFolder() : mFolder;
    auto* portal = new UploadPortal(mPlatform, session, folder, mOwner);
    // Nothing here keeps the pointer: the portal deletes itself when closed, or goes with its
    // owner.
    portal->setAttribute(Qt::WA_DeleteOnClose);
    portal->show();
}
