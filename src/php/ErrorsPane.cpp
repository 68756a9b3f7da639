// The Errors pane: the rows of a tab's error_log, read again as the log grows, and their margin marks.
#include "php/ErrorsPane.h"

#include "components/base/Sentences.h"
#include "components/editor/Inkwell.h"
#include "components/editor/InkwellMarks.h"
#include "components/filelink/FileLink.h"
#include "components/php/ErrorReportBuilder.h"
#include "components/php/PhpLintReport.h"
#include "components/php/PiecePipe.h"
#include "documents/TabSet.h"
#include "platform/Guarded.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QGuiApplication>

namespace {

const char* const kLogName = "error_log";

// How reading the error_log of a tab's folder went.
struct LogRead {
    enum { Read, Missing, Failed } outcome = Read;
    std::string reason;      // why it failed
    std::string rows;        // the rows the read added
    bool restarted = false;  // the rows before are gone
};

// A local log is cut as it is read: a log of a gigabyte is never held whole. Only what it gained since
// the last read is read; the first read runs off the window's thread.
LogRead ReadLocalLog(Platform* platform, QWidget* window, const std::string& path, LiveErrorReport& live) {
    LiveErrorReport::Update update;
    if (platform)
        platform->RunWork(window, QStringLiteral("Reading %1").arg(QString::fromStdString(path)),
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
LogRead ReadServerLog(const ErrorsPane::Parts& parts, ErrorPaneReport& report) {
    const FileInfo& logFile = report.logFile;
    LiveErrorReport& live = report.live;
    if (!report.serverLink) report.serverLink = parts.newLink();
    LogRead read;
    try {
        if (!report.serverLink->ConnectTo(logFile.Server()))
            return {LogRead::Failed,
                    "there is no connection to " + logFile.Server().Display() + " in this run",
                    {}};
        const std::shared_ptr<RemoteSession> session = report.serverLink->Session();
        const std::string path = logFile.ServerFolder() + logFile.FileName();
        parts.platform->RunWork(
            parts.window, QStringLiteral("Reading %1").arg(QString::fromStdString(logFile.RemotePath())),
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
LogRead ReadMore(const ErrorsPane::Parts& parts, ErrorPaneReport& report) {
    if (report.logFile.IsRemote()) return ReadServerLog(parts, report);
    return ReadLocalLog(nullptr, nullptr, report.logFile.FilePath(), report.live);
}

// The report of file's entries in the error_log of file's folder, or a line that says why there are
// none. complete tells whether it may stand for the tab's life: a tab without a file, or a log that is
// there but whose reading failed or was cancelled, is looked at again next time.
std::shared_ptr<ErrorPaneReport> BuildReport(const ErrorsPane::Parts& parts, const FileInfo* file,
                                             bool& complete) {
    WaitPointer wait(*parts.platform, parts.window);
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
                       ? ReadServerLog(parts, *report)
                       : ReadLocalLog(parts.platform, parts.window, report->logFile.FilePath(), report->live);
    complete = read.outcome != LogRead::Failed;
    TakeRead(*report, std::move(read));
    return report;
}

}  // namespace

ErrorsPane::ErrorsPane(Parts parts) : mParts(std::move(parts)), mWatch([this] { Refresh(); }) {
    Inkwell* editor = mParts.editor;
    QObject::connect(
        editor, &Inkwell::ContentRequested, &mConnections,
        [this](QString& caption, TextBlock& content) { FillContent(caption, content); },
        Qt::DirectConnection);
    QObject::connect(editor, &Inkwell::ErrorsRefreshRequested, &mConnections, [this] { Refresh(); });
    QObject::connect(editor, &Inkwell::ErrorsPaneClosed, &mConnections, [this] { mWatch.Stop(); });
    // A server's log is asked only while Penwick is the window the user works in.
    QObject::connect(
        qApp, &QGuiApplication::applicationStateChanged, &mConnections,
        [this](Qt::ApplicationState state) { mWatch.SetActive(state == Qt::ApplicationActive); });
}

// The margin shows the marks of the rows of the tab's log.
void ErrorsPane::MarkRows(const ErrorPaneReport& report) {
    if (CurrentTab() < 1) return;
    mParts.editor->ErrorMarks().Set(CurrentDocument().Text()->View(), ErrorMarkSource::Log,
                                    report.hasRows ? LogMarks(report.live.Rows()) : std::vector<ErrorMark>());
}

// The pane shows the rows of the syntax check of the last save first: they are about the text as it is
// now. Then the log's, as they were read.
void ErrorsPane::ShowReport(const ErrorPaneReport& report, bool allNew) {
    std::vector<std::shared_ptr<const std::string>> pieces;
    if (CurrentTab() > 0 && !CurrentDocument().SyntaxErrors().empty())
        pieces.push_back(
            std::make_shared<const std::string>(PhpLintReport::PaneRows(CurrentDocument().SyntaxErrors())));
    pieces.insert(pieces.end(), report.pieces.begin(), report.pieces.end());
    mParts.editor->ShowErrorReport(pieces, allNew);
}

void ErrorsPane::FillContent(QString& caption, TextBlock& content) {
    if (caption != QLatin1String("Errors")) {
        content.AppendLine((QStringLiteral("Caption Not Recognized '") + caption + u'\'').toStdString());
        return;
    }
    // The editor waits inside its own event for the answer: a failure is told here, never left to it.
    Guarded(*mParts.platform, mParts.window, [&] {
        std::shared_ptr<ErrorPaneReport> report =
            CurrentTab() > 0 ? CurrentDocument().ErrorReport() : nullptr;
        if (report) {
            // What the log gained while the pane was closed is shown as seen.
            if (report->logFile.NamesFile()) {
                const ReportChange change = TakeRead(*report, ReadMore(mParts, *report));
                if (change.replaced || change.added) MarkRows(*report);
            }
        } else {
            const FileInfo file = CurrentTab() > 0 ? CurrentDocument().Info() : FileInfo();
            bool complete = false;
            report = BuildReport(mParts, CurrentTab() > 0 ? &file : nullptr, complete);
            if (CurrentTab() > 0) {
                if (complete) CurrentDocument().SetErrorReport(report);
                // Marked when the report is made: a report kept leaves the marks where editing moved them.
                MarkRows(*report);
            }
        }
        ShowReport(*report, false);
        if (report->logFile.NamesFile())
            mWatch.Watch(report->logFile);
        else
            mWatch.Stop();
    });
}

void ErrorsPane::Refresh() {
    if (!mParts.editor->ViewFlag() || CurrentTab() < 1) return;
    Guarded(*mParts.platform, mParts.window, [&] {
        const std::shared_ptr<ErrorPaneReport> report = CurrentDocument().ErrorReport();
        if (!report) {
            // The last read failed: read it all again.
            QString caption = QStringLiteral("Errors");
            TextBlock none;
            FillContent(caption, none);
            return;
        }
        if (!report->logFile.NamesFile()) return;
        const ReportChange change = TakeRead(*report, ReadMore(mParts, *report));
        if (change.replaced) {
            MarkRows(*report);
            ShowReport(*report, report->hasRows);
        } else if (change.added) {
            MarkRows(*report);
            mParts.editor->AddNewErrorRows(change.added);
        }
    });
}

int32_t ErrorsPane::CurrentTab() const {
    return mParts.tabs->Current();
}

TabDocument& ErrorsPane::CurrentDocument() const {
    return mParts.tabs->Document(CurrentTab());
}

void ErrorsPane::ShowOrHide() {
    mParts.editor->SetViewFlag(!mParts.editor->ViewFlag());
}
