#pragma once
// "Upload Portal": a window that uploads local files, chosen or dropped on it, into one server folder.
// Each file is read whole and written with RemoteSession::Upload (as safe as a save). The queue runs on
// a worker thread and the window stays usable meanwhile; Cancel stops the transfer under way (its
// progress answers false) and leaves the rest waiting. The session must not be used by anyone else while
// the portal uploads; give the portal a session of its own.
#include "components/remote/RemoteSession.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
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

class UploadPortal : public QWidget {
    Q_OBJECT
public:
    UploadPortal(Platform& platform, std::shared_ptr<RemoteSession> session, std::string serverFolder,
                 QWidget* parent = nullptr);
    // serverName ("ftp://anna@example.org") names the server in the title.
    UploadPortal(Platform& platform, const QString& serverName, FileUploader upload, std::string serverFolder,
                 QWidget* parent = nullptr);
    ~UploadPortal() override;

    // Queues local files (folders are left out; a file queued and not yet done is not queued twice).
    void AddFiles(const QStringList& paths);
    // Uploads every queued file not done yet.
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

private:
    enum class State { Waiting, Uploading, Done, Failed };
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
};
