#pragma once
// "Upload Portal": a window over its owner that uploads local files, chosen (several at once) or dropped on
// it, into one server folder. Before a run it lists the folder once and asks before replacing each file
// that is already there (a link there is named as one: the upload writes the file it points to). Each file
// is read whole and written with RemoteSession::Upload (as safe as a save). The queue runs on a worker
// thread and the window stays usable meanwhile; Cancel stops the transfer under way (its progress answers
// false) and leaves the rest waiting. The session must not be used by anyone else while the portal uploads;
// give the portal a session of its own.
#include "components/remote/RemoteSession.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Platform;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeWidget;

// Writes bytes as the server file path; raises a Failure when it cannot.
using FileUploader = std::function<void(const std::string& path, std::string_view bytes,
                                        const TransferProgress& progress, std::vector<std::string>* notes)>;

// The files in a server folder (links to files among them); raises a Failure when it cannot list it.
using FolderFiles = std::function<std::vector<RemoteEntry>(const std::string& folder)>;

class UploadPortal : public QWidget {
    Q_OBJECT
public:
    UploadPortal(Platform& platform, std::shared_ptr<RemoteSession> session, std::string serverFolder,
                 QWidget* parent = nullptr);
    // serverName ("ftp://anna@example.org") names the server in the title.
    UploadPortal(Platform& platform, const QString& serverName, FileUploader upload, FolderFiles files,
                 std::string serverFolder, QWidget* parent = nullptr);
    ~UploadPortal() override;

    // Queues local files (folders are left out; a file queued and not yet done is not queued twice).
    void AddFiles(const QStringList& paths);
    // Uploads every queued file not done yet, asking first about each one the folder already has.
    void Upload();
    void Cancel();
    bool IsUploading() const { return mWorker != nullptr; }

signals:
    // The queue has run (to its end, or to Cancel).
    void Finished();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class State { Waiting, Skipped, Uploading, Done, Failed };
    struct Entry {
        QString localPath;
        State state = State::Waiting;
        uint64_t size = 0;
        uint64_t done = 0;
        bool inRun = false;  // counts towards the total bar of the queue running now
    };
    struct Job {
        int row;
        QString localPath;
        std::string serverPath;
    };

    void BuildWidgets();
    void ChooseFiles();
    // The files the server folder has now; nothing when it cannot be listed (the user is told why).
    std::optional<std::map<std::string, RemoteEntry>> FilesThere();
    // The jobs to run once the user has said which files already there to replace.
    std::vector<Job> ConfirmReplacements(const std::vector<Job>& jobs,
                                         std::map<std::string, RemoteEntry> there);
    void RunQueue(const std::vector<Job>& jobs);
    void UploadOne(const Job& job);
    // Called from the worker: carried over to the window thread.
    void Post(std::function<void()> change);
    void SetState(int row, State state, const QString& text);
    void SetDone(int row, uint64_t done, uint64_t total);
    void QueueFinished();
    void UpdateButtons();
    void UpdateTotal();

    Platform& mPlatform;
    FileUploader mUpload;
    FolderFiles mFiles;
    std::string mFolder;
    std::vector<Entry> mEntries;
    QTreeWidget* mQueue;
    QProgressBar* mTotal;
    QPushButton* mAdd;
    QPushButton* mStart;
    QPushButton* mCancel;
    QThread* mWorker = nullptr;
    std::atomic<bool> mCancelled{false};
    bool mCloseWhenDone = false;
    bool mPlaced = false;
};
