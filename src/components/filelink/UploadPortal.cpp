/*
 * Shows a queue of local files and uploads them, one after another, into a single server folder.
 * Upload gathers the unfinished rows, lists the server folder, asks about files that would be
 * replaced, and hands the remaining jobs to a worker thread. The worker works from its own copy of
 * the jobs and never touches the entries or widgets; it posts each change to the window thread,
 * where SetState and SetDone apply it. Entry n and tree row n belong together, so both must grow
 * in step. Cancelling only sets a flag, which the worker checks between files and at each progress
 * call.
 */
#include "components/filelink/UploadPortal.h"

#include "components/filelink/RemoteEntryText.h"
#include "platform/Platform.h"
#include "platform/TipText.h"
#include "platform/TransferRunner.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {
// The order matches the header labels set in BuildWidgets.
enum Column { NameColumn, SizeColumn, StateColumn };

// URLs that are not local, such as a link dragged from a web page, are dropped, so the result can
// be empty.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// A local file as a queue row names it: a symbolic link shows the path it holds, as on the server.
RemoteEntry LocalEntry(const QFileInfo& file) {
    RemoteEntry entry;
    entry.name = file.fileName().toStdString();
    entry.isLink = file.isSymLink();
    // Passing an error code keeps read_symlink from throwing; a link that cannot be read gets an
    // empty target.
    std::error_code unreadable;
    if (entry.isLink)
        entry.linkTarget = std::filesystem::read_symlink(file.absoluteFilePath().toStdString(), unreadable);
    return entry;
}
}  // namespace

// Both functions hold the shared session, so it lives as long as this window can still upload or
// list.
UploadPortal::UploadPortal(Platform& platform, std::shared_ptr<RemoteSession> session,
                           std::string serverFolder, QWidget* parent)
    : UploadPortal(
          platform, QString::fromStdString(session->Address().Display()),
          [session](const std::string& path, std::string_view bytes, const TransferProgress& progress,
                    std::vector<std::string>* notes) { session->Upload(path, bytes, progress, notes); },
          [session](const std::string& folder) {
              std::vector<RemoteEntry> files = session->List(folder);
              // Only files count as something to replace, so a folder of the same name raises no
              // question.
              std::erase_if(files, [](const RemoteEntry& entry) { return entry.isFolder; });
              return files;
          },
          std::move(serverFolder), parent) {}

UploadPortal::UploadPortal(Platform& platform, const QString& serverName, FileUploader upload,
                           FolderFiles files, std::string serverFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), mPlatform(platform), mUpload(std::move(upload)), mFiles(std::move(files)),
      mFolder(std::move(serverFolder)) {
    // Server paths are made by appending the file name to mFolder, so it must end in a slash:
    // "/htdocs" becomes "/htdocs/", and an empty folder becomes "/".
    if (mFolder.empty() || mFolder.back() != '/') mFolder += '/';
    setObjectName(QStringLiteral("uploadPortal"));
    setWindowTitle(QStringLiteral("Upload Portal — %1%2").arg(serverName, QString::fromStdString(mFolder)));
    setAcceptDrops(true);
    BuildWidgets();
    resize(560, 360);
}

// The worker uses this object's members, so it must have ended before they go. The flag makes it
// stop at its next check, and wait blocks until then.
UploadPortal::~UploadPortal() {
    if (!mWorker) return;
    mCancelled = true;
    mWorker->wait();
    delete mWorker;
}

void UploadPortal::BuildWidgets() {
    mQueue = new QTreeWidget(this);
    mQueue->setObjectName(QStringLiteral("queue"));
    mQueue->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("State")});
    mQueue->setRootIsDecorated(false);
    mQueue->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    mQueue->header()->setStretchLastSection(false);
    mQueue->header()->resizeSection(StateColumn, 200);
    mTotal = new QProgressBar(this);
    mTotal->setObjectName(QStringLiteral("total"));
    // The bar counts thousandths of the run rather than bytes, since byte totals can exceed the
    // int it takes.
    mTotal->setRange(0, 1000);
    mTotal->setValue(0);
    mAdd = new QPushButton(QStringLiteral("&Add files…"), this);
    mAdd->setObjectName(QStringLiteral("add"));
    mStart = new QPushButton(QStringLiteral("&Upload"), this);
    mStart->setObjectName(QStringLiteral("upload"));
    mCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    mCancel->setObjectName(QStringLiteral("cancel"));
    connect(mAdd, &QPushButton::clicked, this, &UploadPortal::ChooseFiles);
    connect(mStart, &QPushButton::clicked, this, &UploadPortal::Upload);
    connect(mCancel, &QPushButton::clicked, this, &UploadPortal::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mAdd);
    buttons->addStretch(1);
    buttons->addWidget(mStart);
    buttons->addWidget(mCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mQueue, 1);
    layout->addWidget(mTotal);
    layout->addLayout(buttons);
    // Reads mStart and mCancel, so it has to follow their creation.
    UpdateButtons();
}

void UploadPortal::AddFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const QFileInfo file(path);
        // Folders are passed over, not searched for files.
        if (file.isDir()) continue;
        const QString local = file.absoluteFilePath();
        // A path still in the queue is not added twice, whatever its state, unless it is done: a
        // finished file can be queued again and gets a new row.
        const bool queued = std::any_of(mEntries.begin(), mEntries.end(), [&](const Entry& e) {
            return e.localPath == local && e.state != State::Done;
        });
        if (queued) continue;
        Entry entry;
        entry.localPath = local;
        // A file that does not exist is queued all the same, with size 0 and an empty size column.
        entry.size = file.exists() ? uint64_t(file.size()) : 0;
        mEntries.push_back(entry);
        // Appended right after the entry, which keeps the row number equal to the entry's index.
        auto* item = new QTreeWidgetItem(mQueue);
        const RemoteEntry shown = LocalEntry(file);
        item->setText(NameColumn, RemoteEntryText::Shown(shown));
        const QString tip = RemoteEntryText::Tip(shown);
        item->setToolTip(NameColumn, TipText::Plain((tip.isEmpty() ? QString() : tip + QLatin1Char('\n')) +
                                                    QDir::toNativeSeparators(local)));
        item->setText(SizeColumn, file.exists() ? TransferRunner::SizeText(entry.size) : QString());
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(StateColumn, QStringLiteral("waiting"));
    }
    UpdateButtons();
}

void UploadPortal::ChooseFiles() {
    FileDialogRequest request;
    request.title = QStringLiteral("Add files to upload");
    request.filter = QStringLiteral("All Files|*");
    request.multiple = true;
    AddFiles(mPlatform.FileDialogs(this, request));
}

void UploadPortal::Upload() {
    // One run at a time; files added during a run wait for the next press.
    if (mWorker) return;
    std::vector<Job> jobs;
    for (int row = 0; row < int(mEntries.size()); ++row) {
        const Entry& e = mEntries[row];
        // Failed and skipped rows are taken again along with the waiting ones, so pressing Upload
        // once more retries them.
        if (e.state != State::Done)
            jobs.push_back({row, e.localPath, mFolder + QFileInfo(e.localPath).fileName().toStdString()});
    }
    if (jobs.empty()) return;
    const std::optional<std::map<std::string, RemoteEntry>> there = FilesThere();
    // The folder could not be listed, so replacements cannot be asked about; nothing is uploaded
    // and the rows stay as they were.
    if (!there) return;
    jobs = ConfirmReplacements(jobs, *there);
    // The total bar covers this run only. Marks from the last run are cleared first, then set for
    // the confirmed jobs.
    for (Entry& e : mEntries)
        e.inRun = false;
    for (const Job& job : jobs) {
        mEntries[job.row].inRun = true;
        mEntries[job.row].done = 0;
        SetState(job.row, State::Waiting, QStringLiteral("waiting"));
    }
    UpdateTotal();
    // Every file was declined or the questions were cancelled, so no worker is needed.
    if (jobs.empty()) return UpdateButtons();
    // Reset before the worker starts; a flag left from an earlier cancel would end the new run
    // before its first file.
    mCancelled = false;
    // The jobs are copied into the thread, so AddFiles may grow mEntries meanwhile without
    // disturbing it.
    mWorker = QThread::create([this, jobs] { RunQueue(jobs); });
    // This object lives on the window thread, so the slot runs there, after the changes the worker
    // posted earlier.
    connect(mWorker, &QThread::finished, this, &UploadPortal::QueueFinished);
    mWorker->start();
    UpdateButtons();
}

// Returns the folder's files by name, or nothing when the listing failed and was reported. An
// empty map is a success: there is nothing to replace.
std::optional<std::map<std::string, RemoteEntry>> UploadPortal::FilesThere() {
    std::vector<RemoteEntry> files;
    try {
        mPlatform.RunWork(this,
                          QStringLiteral("Looking at %1 on the server").arg(QString::fromStdString(mFolder)),
                          [&](const TransferProgress&) { files = mFiles(mFolder); });
    } catch (const std::exception& e) {
        mPlatform.ShowFailure(this, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    std::map<std::string, RemoteEntry> there;
    for (RemoteEntry& file : files)
        there.emplace(file.name, std::move(file));
    return there;
}

// Asked in the order of the queue. No skips the file, Yes to all stops asking, Cancel leaves this file and
// those after it waiting. Two queued files of one name: the second replaces the first, so it is asked about.
std::vector<UploadPortal::Job> UploadPortal::ConfirmReplacements(const std::vector<Job>& jobs,
                                                                 std::map<std::string, RemoteEntry> there) {
    enum Choice { Yes, No, YesToAll };
    const QStringList choices = {QStringLiteral("&Yes"), QStringLiteral("&No"),
                                 QStringLiteral("Yes to &all")};
    bool replaceAll = false;
    std::vector<Job> out;
    // For example, /a/x.txt and /b/x.txt are queued and the server has no x.txt: the first passes
    // without a question and is recorded in there, so the second finds it and is asked about.
    for (const Job& job : jobs) {
        const std::string name = QFileInfo(job.localPath).fileName().toStdString();
        const auto existing = there.find(name);
        if (!replaceAll && existing != there.end()) {
            const int choice = mPlatform.AskChoice(this, RemoteEntryText::ReplaceQuestion(existing->second),
                                                   QStringLiteral("Upload Portal"), choices);
            // The files accepted so far are in out already and still get uploaded.
            if (choice < 0) break;
            if (choice == No) {
                SetState(job.row, State::Skipped, QStringLiteral("skipped: already on the server"));
                continue;
            }
            replaceAll = choice == YesToAll;
        }
        RemoteEntry queued;  // a link there stays one: the second upload goes through it too
        queued.name = name;
        // emplace leaves an existing entry alone, so what the server reported about the name is
        // kept.
        there.emplace(name, queued);
        out.push_back(job);
    }
    return out;
}

void UploadPortal::Cancel() {
    // The worker is not waited for here; the window stays responsive and QueueFinished follows
    // once it has stopped.
    mCancelled = true;
    mCancel->setEnabled(false);
}

// --- on the worker thread ---

void UploadPortal::RunQueue(const std::vector<Job>& jobs) {
    for (const Job& job : jobs) {
        // Files not yet begun keep their waiting state, so the next Upload picks them up.
        if (mCancelled) return;
        UploadOne(job);
    }
}

// Sends one file and posts how it went. A failure ends only this file, and RunQueue goes on with
// the next. The posted changes capture by value, because they may run after this method has
// returned.
void UploadPortal::UploadOne(const Job& job) {
    const int row = job.row;
    QFile file(job.localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = file.errorString();
        return Post([=, this] { SetState(row, State::Failed, QStringLiteral("failed: ") + reason); });
    }
    const QByteArray bytes = file.readAll();
    file.close();
    Post([=, this] {
        // The size is set to the bytes actually read, as the file may have changed since it was
        // queued.
        SetDone(row, 0, uint64_t(bytes.size()));
        SetState(row, State::Uploading, QStringLiteral("uploading 0%"));
    });
    int shownPercent = 0;
    // Told often; only a change of the percentage is worth a trip to the window thread.
    const TransferProgress progress = [&](uint64_t done, uint64_t total) {
        // 1500 of 4000 bytes give 37. A total of zero gives 0 instead of a division by zero, and
        // done is capped so the result stays within 100.
        const int percent = total > 0 ? int(std::min(done, total) * 100 / total) : 0;
        if (percent != shownPercent) {
            shownPercent = percent;
            Post([=, this] { SetDone(row, done, total); });
        }
        // Answering false asks the upload to stop.
        return !mCancelled.load();
    };
    std::vector<std::string> notes;
    try {
        mUpload(job.serverPath, std::string_view(bytes.constData(), size_t(bytes.size())), progress, &notes);
    } catch (const std::exception& e) {
        // A stopped upload also arrives here as an exception; the flag tells it from a real
        // failure.
        const QString reason =
            mCancelled ? QStringLiteral("cancelled") : QStringLiteral("failed: ") + e.what();
        return Post([=, this] { SetState(row, State::Failed, reason); });
    } catch (...) {
        // An exception leaving the thread's function would end the program, so those of other
        // types are caught too.
        const QString reason = mCancelled ? QStringLiteral("cancelled") : QStringLiteral("failed");
        return Post([=, this] { SetState(row, State::Failed, reason); });
    }
    QStringList said;
    for (const std::string& note : notes)
        said << QString::fromStdString(note);
    Post([=, this] {
        SetState(row, State::Done,
                 said.isEmpty() ? QStringLiteral("done") : QStringLiteral("done (see note)"));
        // What the server said, as it said it.
        mQueue->topLevelItem(row)->setToolTip(StateColumn,
                                              said.isEmpty() ? QString() : TipText::Plain(said.join(u'\n')));
    });
}

// Queued, so the change runs later on the thread this object lives on, in the order posted. Qt
// drops it if the object is destroyed first.
void UploadPortal::Post(std::function<void()> change) {
    QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

// --- on the window thread ---

void UploadPortal::SetState(int row, State state, const QString& text) {
    Entry& e = mEntries[row];
    e.state = state;
    // A finished file counts in full, even if the last progress call fell short of its size.
    if (state == State::Done) e.done = e.size;
    mQueue->topLevelItem(row)->setText(StateColumn, text);
    UpdateTotal();
}

void UploadPortal::SetDone(int row, uint64_t done, uint64_t total) {
    Entry& e = mEntries[row];
    e.size = total;
    e.done = done;
    mQueue->topLevelItem(row)->setText(SizeColumn, TransferRunner::SizeText(total));
    // In other states the column keeps its text, so the first call from UploadOne, made before the
    // state changes, touches only the size.
    if (e.state == State::Uploading)
        mQueue->topLevelItem(row)->setText(
            StateColumn,
            QStringLiteral("uploading %1%").arg(total > 0 ? std::min(done, total) * 100 / total : 0));
    UpdateTotal();
}

void UploadPortal::QueueFinished() {
    // The finished signal comes from the thread while it is still ending; it must be over before
    // it is deleted.
    mWorker->wait();
    delete mWorker;
    // Cleared before the calls below: UpdateButtons reads it, and closeEvent refuses to close
    // while it is set.
    mWorker = nullptr;
    UpdateButtons();
    emit Finished();
    if (mCloseWhenDone) close();
}

void UploadPortal::UpdateButtons() {
    const bool waiting =
        std::any_of(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.state != State::Done; });
    mStart->setEnabled(!mWorker && waiting);
    // Stays disabled after a cancel until the next run, as a second press would add nothing.
    mCancel->setEnabled(mWorker && !mCancelled);
}

void UploadPortal::UpdateTotal() {
    uint64_t size = 0, done = 0;
    for (const Entry& e : mEntries) {
        if (!e.inRun) continue;
        size += e.size;
        done += std::min(e.done, e.size);
    }
    // With files of 300 and 700 bytes, the first done and the second at 350, this is 650 * 1000 /
    // 1000 = 650. Rows outside the run are not counted, and a size of zero shows 0.
    mTotal->setValue(size > 0 ? int(done * 1000 / size) : 0);
}

void UploadPortal::dragEnterEvent(QDragEnterEvent* event) {
    // An unaccepted drag gets no drop, so content without local files is turned away here.
    if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void UploadPortal::dropEvent(QDropEvent* event) {
    AddFiles(LocalFiles(event->mimeData()));
    event->acceptProposedAction();
}

// Over the window it was opened from, in front of it, as a dialog would be.
void UploadPortal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed on the first show only; after that the window stays where the user moved it.
    if (mPlaced || !parentWidget()) return;
    mPlaced = true;
    const QRect over = parentWidget()->window()->frameGeometry();
    // Half the frame's size is taken off the centre: a centre of (500, 400) and a frame of 560 by
    // 380 give (220, 210).
    move(over.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    // Once the window exists on the screen: asked for before, the activation goes nowhere.
    QMetaObject::invokeMethod(
        this,
        [this] {
            raise();
            activateWindow();
        },
        Qt::QueuedConnection);
}

void UploadPortal::closeEvent(QCloseEvent* event) {
    if (!mWorker) return event->accept();
    // The transfer under way stops first; the window goes once the worker has.
    mCloseWhenDone = true;
    Cancel();
    event->ignore();
}
