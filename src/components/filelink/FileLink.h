#pragma once
// Where a tab's file lives and how its bytes move: on the local or network file system, or on a server
// (FTP, FTPS, SFTP) over one connection per link, made by Connect and kept for the link's life. Ordinary
// outcomes (no connection, no file, nothing chosen) come back as answers; everything else raises a
// Failure whose description names the server or path, the file and the cause.
#include "components/filelink/ServerDialogs.h"
#include "components/remote/FileInfo.h"
#include "components/remote/RemoteSession.h"
#include "platform/Platform.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QWidget;
class TextBlock;

// What a link needs from the program around it; the main window hands the same services to every link.
struct FileLinkServices {
    ServerDialogs* dialogs = nullptr;  // none: the link knows local files only
    HostTrust* trust = nullptr;
    // The credentials entered for a server in this run, so that a fresh link reads without asking.
    std::function<std::optional<Credentials>(const ServerAddress&)> knownCredentials;
    // The saved sites: the name of the one that connects to a server ("" for none), and a site by name.
    std::function<std::string(const ServerAddress&)> siteName;
    std::function<std::optional<ServerAddress>(const std::string&)> site;
};

class FileLink {
public:
    explicit FileLink(Platform& platform, QWidget* owner = nullptr, FileLinkServices services = {});
    virtual ~FileLink();

    const FileInfo& GetFileInfo() const { return mInfo; }
    void SetFileInfo(const FileInfo& info) { mInfo = info; }

    bool IsConnected() const;
    // A link that was connected and lost its connection (a transfer the user cancelled, a server's idle
    // timeout) logs in again quietly, with what it logged in with. Answers whether it is connected now.
    bool StayConnected();
    // Asks where to connect with the link's own dialog, which starts from the link's server, or else the
    // server of the file it names; afterwards IsConnected tells whether it worked.
    void Connect(std::string& unused1, std::string& unused2);
    // The server file browser; afterwards FileInfo describes the chosen file, or names none (Cancel).
    void ShowOpenDialog(const std::string& filter, int filterIndex);
    // The server file browser in save mode, which also offers "Save on this computer..."; afterwards
    // FileInfo names the chosen server or local file, or none (Cancel).
    void ShowSaveDialog(const std::string& filter, int filterIndex, const std::string& offeredName);
    // Asks where to save under a new name: a connected link starts on its server, any other on this
    // computer after asking whether a server is wanted instead; a local file's dialog starts in its folder.
    // Afterwards FileInfo names the chosen file, or none (Cancel).
    void ChooseSaveTarget(const std::string& filter, int filterIndex, const std::string& offeredName);
    // How the questions about where to save name the text to save ("notes.php", "untitled (tab 2)"): the
    // user may be saving tabs other than the one in front.
    void NameInQuestions(const std::string& name) { mNameInQuestions = name; }

    // The block holds the file's text; false when the file is not there (a symbolic link to nothing is not
    // there either). A local file that is there but could not be read also sets LastOperationFailed, and
    // the block's LastError says why; a server file that could not be read (no connection to its server
    // without asking, refused, a folder) raises a Failure; a read the user cancels raises Cancelled. then,
    // given, runs after a local file was read, in the same progress window, with a progress of its own;
    // Cancel there stops the read as well.
    using AfterRead = std::function<void(const TransferProgress&)>;
    bool ReadFile(const FileInfo& info, TextBlock& block, const AfterRead& then = {});
    // Stores the block as the described file. False when nothing was written because the user said no
    // or cancelled (where to save, or overwriting a file someone else changed on disk or on the server).
    bool SaveFile(const FileInfo& info, TextBlock& block);
    // Stores text (which came from block) as the link's current file.
    bool SaveText(const std::string& text, TextBlock& block);
    // A path as the link addresses it: a server path on a connected link, a full path otherwise.
    bool FileExists(const std::string& path);
    std::string ReadText(const std::string& path);
    bool FinishWithFile(const std::string&) { return true; }
    bool LastOperationFailed() const { return mLastFailed; }

    // Connects to a server without asking, with the credentials entered for it in this run (a tab that a
    // file group opens on the group's server). Answers whether the link is connected now. With mayAsk, a
    // link not yet connected asks when the credentials are unknown, its dialog filled in for that server.
    bool ConnectTo(const ServerAddress& server, bool mayAsk = false);

    // Opens the upload portal over the link's server and current folder; connects first if needed.
    void ShowUploadPortal();

    // A file's size and modification time as this link last read or wrote it (local: nanoseconds since
    // the epoch; server: as the server tells), to tell whether someone changed it since.
    struct Stamp {
        uint64_t size = 0;
        int64_t modified = -1;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> KnownStamp(const FileInfo& info) const;
    // Whether the file is not as the link last read or wrote it (changed, or gone); false when the link
    // has no stamp of it or, for a server file, no connection.
    bool ChangedElsewhere(const FileInfo& info);
    // Remembers a stamp seen elsewhere (a tab brought back from the journal of unsaved text).
    void RememberStamp(const FileInfo& info, const Stamp& stamp);
    // The stamp of a local file as it is now; none when it cannot be read.
    static std::optional<Stamp> LocalStamp(const std::string& path);

    // The connection; null while not connected.
    std::shared_ptr<RemoteSession> Session() const { return mSession; }

protected:
    // Asks where to save a file that has no name yet; false when the user cancelled.
    virtual bool AskWhereToSave(FileInfo& info);

private:
    static std::string StampKey(const FileInfo& info);
    std::shared_ptr<RemoteSession> SessionFor(const ServerAddress& server, bool mayAsk);
    // The connection dialog, filled in for suggested (or the last used site); connects with its answer.
    void AskAndConnect(const std::optional<ServerAddress>& suggested);
    void Run(const std::string& label, const LongWork& work);
    BrowseAnswer Browse(bool save, const std::string& filter, int filterIndex,
                        const std::string& offeredName);
    void ShowLocalSaveDialog(const FileInfo& before, const std::string& offeredName);
    bool ReadServerFile(const FileInfo& info, TextBlock& block);
    // Raises the message for text too large for a tab (and empties block) when block holds such text.
    static void RefuseLargeText(const std::string& name, TextBlock& block);
    // Raises a Failure when a file the server did not send is there after all.
    void RefuseWhatIsThere(RemoteSession& session, const FileInfo& info);
    bool SaveServerFile(const FileInfo& info, TextBlock& block);
    bool ChangedByOthers(RemoteSession& session, const FileInfo& info);
    // Asks whether a file whose folder refuses new files may be written in place, and what that risks.
    bool MayWriteInPlace(const FileInfo& info);
    // Whether a local file may be written: one that changed since it was read or written here only
    // when the user says yes.
    bool MayOverwriteLocal(const FileInfo& info);

    Platform& mPlatform;
    QWidget* mOwner;
    FileLinkServices mServices;
    FileInfo mInfo;
    bool mLastFailed = false;
    std::shared_ptr<RemoteSession> mSession;
    std::string mFolder;       // the server folder the dialogs start in
    std::string mLocalFolder;  // the folder of this computer last saved in
    // Size and time of each file as this link last read or wrote it, by StampKey.
    std::map<std::string, Stamp> mStamps;
    std::set<std::string> mNotesShown;
    std::string mNameInQuestions = "this tab";
};
