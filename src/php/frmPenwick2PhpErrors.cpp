// The PHP error-log command and the Errors pane's report.
#include "app/frmPenwick2.h"
#include "components/base/Failure.h"
#include "components/base/Sentences.h"
#include "components/editor/Inkwell.h"
#include "components/editor/InkwellMarks.h"
#include "components/php/ErrorReportBuilder.h"
#include "components/php/PhpLintReport.h"
#include "components/php/PiecePipe.h"
#include "components/text/Utf8.h"
#include "php/ErrorLogWatch.h"
#include "php/ErrorRowFile.h"
#include "platform/Platform.h"
#include "platform/TransferRunner.h"
#include "platform/WaitPointer.h"

#include <filesystem>
#include <optional>

namespace {

const char* const kLogName = "error_log";

void Tell(Platform& platform, QWidget* owner, const QString& text) {
    platform.MsgBox(owner, text, MsgButtons::OK, MsgIcon::None, Platform::AppTitle());
}

// The box shows at most this much of a log: laying out tens of megabytes would hold the window for
// seconds, and the newest entries, at the end, are the ones looked for.
constexpr size_t kShownLogBytes = size_t(256) << 10;

// The log as the box shows it: whole, or its last part from the start of a line, saying so.
QString LogBoxText(const std::string& log) {
    if (log.size() <= kShownLogBytes) return QString::fromStdString(log);
    size_t from = log.size() - kShownLogBytes;
    const size_t line = log.find('\n', from);
    if (line != std::string::npos && line + 1 < log.size())
        from = line + 1;
    else
        while (from < log.size() && Utf8::IsContinuation(log[from]))
            ++from;
    return QStringLiteral("The error_log holds %1; only its end is shown here, the last %2.\n\n")
               .arg(TransferRunner::SizeText(log.size()), TransferRunner::SizeText(log.size() - from)) +
           QString::fromUtf8(log.data() + from, qsizetype(log.size() - from));
}

// Shows the error_log in the server folder of the link's file.
void ShowErrorLog(Platform& platform, QWidget* owner, FileLink& link) {
    if (!link.IsConnected()) {
        Tell(platform, owner, QStringLiteral("Lost Connection"));
        return;
    }
    const std::string path = link.GetFileInfo().ServerFolder() + kLogName;
    if (!link.FileExists(path)) {
        Tell(platform, owner,
             link.LastOperationFailed() ? QStringLiteral("Error reading the error_log.")
                                        : QStringLiteral("No error_log file exists."));
        return;
    }
    const std::string text = link.ReadText(path);
    // A read that failed after the log was found must not be shown as an empty log.
    if (link.LastOperationFailed()) {
        Tell(platform, owner, QStringLiteral("Error reading the error_log."));
        return;
    }
    Tell(platform, owner, LogBoxText(text));
    link.FinishWithFile(path);
}

// How reading the error_log of a tab's folder went.
struct LogRead {
    enum { Read, Missing, Failed } outcome = Read;
    std::string reason;      // why it failed
    std::string rows;        // the rows the read added
    bool restarted = false;  // the rows before are gone
};

// A local log is cut as it is read: a log of a gigabyte is never held whole. Only what it gained since
// the last read is read; the first read runs off the window's thread.
LogRead ReadLocalLog(frmPenwick2* window, const std::string& path, LiveErrorReport& live) {
    LiveErrorReport::Update update;
    if (window)
        window->GetPlatform().RunWork(
            window, QStringLiteral("Reading %1").arg(QString::fromStdString(path)),
            [&](const TransferProgress& progress) { update = live.ReadLocal(path, progress); });
    else
        update = live.ReadLocal(path);
    if (update.missing) return {LogRead::Missing, {}, {}, update.restarted};
    std::string error = std::move(update.error);
    if (error.empty()) return {LogRead::Read, {}, std::move(update.rows), update.restarted};
    // The pane names the log already: the reason is enough.
    const std::string cannotRead = "Cannot read '" + path + "': ";
    if (error.starts_with(cannotRead)) error.erase(0, cannotRead.size());
    return {LogRead::Failed, error, {}, true};
}

// A server's log is read over a link of its own that connects without asking. Only what it gained comes:
// its size first, then the bytes from where the last read ended, a piece at a time into the report.
LogRead ReadServerLog(frmPenwick2& window, ErrorPaneReport& report) {
    const FileInfo& logFile = report.logFile;
    LiveErrorReport& live = report.live;
    if (!report.serverLink) report.serverLink = window.NewFileLink();
    LogRead read;
    try {
        if (!report.serverLink->ConnectTo(logFile.Server()))
            return {LogRead::Failed,
                    "there is no connection to " + logFile.Server().Display() + " in this run",
                    {}};
        const std::shared_ptr<RemoteSession> session = report.serverLink->Session();
        const std::string path = logFile.ServerFolder() + logFile.FileName();
        window.GetPlatform().RunWork(
            &window, QStringLiteral("Reading %1").arg(QString::fromStdString(logFile.RemotePath())),
            [&](const TransferProgress& progress) {
                const RemoteStat stat = session->Stat(path);
                const uint64_t from = live.Resume(stat.size, read.restarted);
                // The log is cut into rows on a thread of its own while its next bytes arrive.
                PiecePipe pipe([&](std::string_view piece) {
                    live.AddPiece(piece);
                    return true;
                });
                if (!stat.exists ||
                    (from < stat.size &&
                     !session->DownloadFrom(
                         path, from, [&](std::string_view piece) { return pipe.Put(piece); }, progress))) {
                    read.outcome = LogRead::Missing;
                    return;
                }
                pipe.Finish();
            });
    } catch (const std::exception& failure) {
        live.Forget();
        return {LogRead::Failed, failure.what(), {}, true};
    }
    if (read.outcome == LogRead::Missing) {
        read.restarted = read.restarted || live.BytesRead() > 0;
        live.Forget();
    }
    read.rows = live.TakeRows();
    return read;
}

using Piece = std::shared_ptr<const std::string>;

Piece Note(const std::string& text) {
    return std::make_shared<const std::string>(ErrorReportBuilder::NoteReport(text));
}

// What a read changed in a report: rows added at the end of those before, or the report as a whole.
struct ReportChange {
    Piece added;
    bool replaced = false;
};

// Puts what a read gave into the report: the rows are handed on as they came, never copied.
ReportChange TakeRead(ErrorPaneReport& report, LogRead read) {
    if (read.outcome == LogRead::Read && report.hasRows && !read.restarted) {
        if (read.rows.empty()) return {};
        report.pieces.push_back(std::make_shared<const std::string>(std::move(read.rows)));
        return {report.pieces.back(), false};
    }
    const Piece before = report.pieces.size() == 1 ? report.pieces.front() : nullptr;
    report.hasRows = read.outcome == LogRead::Read && !read.rows.empty();
    Piece shown;
    if (read.outcome == LogRead::Missing)
        shown = Note("No error_log in this folder.");
    else if (read.outcome == LogRead::Failed)
        shown = Note(Sentences::Ended("The error_log could not be read: " + read.reason));
    else if (!report.hasRows)
        shown = Note("The error_log has no entries for " + report.fileName + ".");
    else
        shown = std::make_shared<const std::string>(std::move(read.rows));
    report.pieces = {shown};
    // A note is short: comparing it costs nothing, and a pane that says the same is left alone.
    return {nullptr, report.hasRows || !before || *before != *shown};
}

// The margin marks of the file's own rows.
std::vector<ErrorMark> LogMarks(const std::vector<ErrorRow>& rows) {
    std::vector<ErrorMark> marks;
    for (const ErrorRow& row : rows)
        if (row.path.empty()) marks.push_back({row.line, row.message});
    return marks;
}

// What the log of a report gained since it was last read.
LogRead ReadMore(frmPenwick2& window, ErrorPaneReport& report) {
    if (report.logFile.IsRemote()) return ReadServerLog(window, report);
    return ReadLocalLog(nullptr, report.logFile.FilePath(), report.live);
}

// The report of file's entries in the error_log of file's folder, or a line that says why there are
// none. complete tells whether it may stand for the tab's life: a tab without a file, or a log that is
// there but whose reading failed or was cancelled, is looked at again next time.
std::shared_ptr<ErrorPaneReport> BuildReport(frmPenwick2& window, const FileInfo* file, bool& complete) {
    WaitPointer wait(window.GetPlatform(), &window);
    complete = false;
    if (!file || !file->NamesFile()) {
        auto report = std::make_shared<ErrorPaneReport>(std::string());
        report->pieces = {Note(!file ? "No tab is open, so there is no error_log to read."
                                     : "This tab has no file yet, so there is no error_log to read.")};
        return report;
    }
    auto report = std::make_shared<ErrorPaneReport>(file->IsRemote() ? file->ServerFolder() + file->FileName()
                                                                     : file->FilePath());
    report->fileName = file->FileName();
    report->logFile.SetFullPath(file->FolderPath() + kLogName);
    LogRead read = report->logFile.IsRemote()
                       ? ReadServerLog(window, *report)
                       : ReadLocalLog(&window, report->logFile.FilePath(), report->live);
    complete = read.outcome != LogRead::Failed;
    TakeRead(*report, std::move(read));
    return report;
}

}  // namespace

void frmPenwick2::mnuPHPErrors_Click() {
    mPlatform.SetMousePointer(this, MousePointer::Hourglass);
    try {
        if (CurrentTab() < 1)
            throw Failure("There is no tab open, so there is no server to read the error_log from.");
        ShowErrorLog(mPlatform, this, *mTabs->Document(CurrentTab()).File());
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
    mPlatform.SetMousePointer(this, MousePointer::Default);
}

// The margin shows the marks of the rows of the tab's log.
void frmPenwick2::MarkErrorRows(const ErrorPaneReport& report) {
    if (CurrentTab() < 1) return;
    mInkwell->ErrorMarks().Set(mTabs->Document(CurrentTab()).Text()->View(), ErrorMarkSource::Log,
                               report.hasRows ? LogMarks(report.live.Rows()) : std::vector<ErrorMark>());
}

// The pane shows the rows of the syntax check of the last save first: they are about the text as it is
// now. Then the log's, as they were read.
void frmPenwick2::ShowErrorPaneReport(const ErrorPaneReport& report, bool allNew) {
    std::vector<std::shared_ptr<const std::string>> pieces;
    if (CurrentTab() > 0 && !mTabs->Document(CurrentTab()).SyntaxErrors().empty())
        pieces.push_back(std::make_shared<const std::string>(
            PhpLintReport::PaneRows(mTabs->Document(CurrentTab()).SyntaxErrors())));
    pieces.insert(pieces.end(), report.pieces.begin(), report.pieces.end());
    mInkwell->ShowErrorReport(pieces, allNew);
}

void frmPenwick2::Inkwell1_ContentRequested(QString& caption, TextBlock& content) {
    if (caption != QLatin1String("Errors")) {
        content.AppendLine((QStringLiteral("Caption Not Recognized '") + caption + u'\'').toStdString());
        return;
    }
    // The editor waits inside its own event for the answer: a failure is told here, never left to it.
    Guarded([&] {
        std::shared_ptr<ErrorPaneReport> report =
            CurrentTab() > 0 ? mTabs->Document(CurrentTab()).ErrorReport() : nullptr;
        if (report) {
            // What the log gained while the pane was closed is shown as seen.
            if (report->logFile.NamesFile()) {
                const ReportChange change = TakeRead(*report, ReadMore(*this, *report));
                if (change.replaced || change.added) MarkErrorRows(*report);
            }
        } else {
            const FileInfo file = CurrentTab() > 0 ? mTabs->Document(CurrentTab()).Info() : FileInfo();
            bool complete = false;
            report = BuildReport(*this, CurrentTab() > 0 ? &file : nullptr, complete);
            if (CurrentTab() > 0) {
                if (complete) mTabs->Document(CurrentTab()).SetErrorReport(report);
                // Marked when the report is made: a report kept leaves the marks where editing moved them.
                MarkErrorRows(*report);
            }
        }
        ShowErrorPaneReport(*report, false);
        if (report->logFile.NamesFile())
            mErrorLogWatch->Watch(report->logFile);
        else
            mErrorLogWatch->Stop();
    });
}

void frmPenwick2::RefreshErrorPane() {
    if (!mInkwell->ViewFlag() || CurrentTab() < 1) return;
    Guarded([&] {
        const std::shared_ptr<ErrorPaneReport> report = mTabs->Document(CurrentTab()).ErrorReport();
        if (!report) {
            // The last read failed: read it all again.
            QString caption = QStringLiteral("Errors");
            TextBlock none;
            Inkwell1_ContentRequested(caption, none);
            return;
        }
        if (!report->logFile.NamesFile()) return;
        const ReportChange change = TakeRead(*report, ReadMore(*this, *report));
        if (change.replaced) {
            MarkErrorRows(*report);
            ShowErrorPaneReport(*report, report->hasRows);
        } else if (change.added) {
            MarkErrorRows(*report);
            mInkwell->AddNewErrorRows(change.added);
        }
    });
}

void frmPenwick2::mnuErrorsPane_Click() {
    mInkwell->SetViewFlag(!mInkwell->ViewFlag());
}

// A row of another file opens that file the way File > Recent does (on the tab's server, connecting
// without asking with what this run knows of it), or shows its tab when one has it; then its line.
void frmPenwick2::OpenErrorRowFile(const QString& shownPath, int64_t line) {
    if (CurrentTab() < 1) return;
    const std::optional<FileInfo> target =
        ErrorRowFile::Of(mTabs->Document(CurrentTab()).Info(), shownPath.toStdString());
    if (!target) return;
    RememberedFile file;
    file.onServer = target->IsRemote();
    file.path = file.onServer ? target->RemotePath() : target->FullPath();
    WaitPointer wait(mPlatform, this);
    if (const int32_t open = mTabs->TabOfFile(*target); open > 0) {
        SwitchToTab(open);
    } else {
        const Reopened opened = Reopen(file);
        if (opened == Reopened::Gone) throw Failure("Cannot open " + file.path + ": there is no such file.");
        if (opened == Reopened::No) return;
    }
    if (line > 0)
        mInkwell->GotoLine(line);
    else
        mInkwell->setFocus();  // the editor
}
