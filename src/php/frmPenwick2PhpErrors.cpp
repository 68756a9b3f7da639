// The PHP error-log command and the Errors pane's report.
#include "app/frmPenwick2.h"
#include "components/base/Failure.h"
#include "components/editor/Inkwell.h"
#include "components/editor/InkwellMarks.h"
#include "components/php/ErrorReportBuilder.h"
#include "components/php/PhpLintReport.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <filesystem>

namespace {

const char* const kLogName = "error_log";

void Tell(Platform& platform, QWidget* owner, const QString& text) {
    platform.MsgBox(owner, text, MsgButtons::OK, MsgIcon::None, Platform::AppTitle());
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
    Tell(platform, owner, QString::fromStdString(text));
    link.FinishWithFile(path);
}

// How reading the error_log of a tab's folder went.
struct LogRead {
    enum { Read, Missing, Failed } outcome = Read;
    std::string reason;  // why it failed
};

// A local log is cut as it is read, off the window's thread: a log of a gigabyte is never held whole.
LogRead ReadLocalLog(frmPenwick2& window, const std::string& path, ErrorReportBuilder& builder) {
    std::string error;
    window.GetPlatform().RunWork(
        &window, QStringLiteral("Reading %1").arg(QString::fromStdString(path)),
        [&](const TransferProgress& progress) { error = builder.AddLogFile(path, progress); });
    if (error.empty()) return {};
    std::error_code unknown;
    if (!std::filesystem::exists(path, unknown)) return {LogRead::Missing, {}};
    // The pane names the log already: the reason is enough.
    const std::string cannotRead = "Cannot read '" + path + "': ";
    if (error.starts_with(cannotRead)) error.erase(0, cannotRead.size());
    return {LogRead::Failed, error};
}

// A server's log comes whole, over a link of its own that connects without asking.
LogRead ReadServerLog(frmPenwick2& window, const FileInfo& logFile, ErrorReportBuilder& builder) {
    TextBlock log;
    const std::shared_ptr<FileLink> link = window.NewFileLink();
    try {
        if (link->ReadFile(logFile, log)) {
            builder.AddLog(log);
            return {};
        }
    } catch (const std::exception& failure) {
        return {LogRead::Failed, failure.what()};
    }
    if (!link->Session())
        return {LogRead::Failed, "there is no connection to " + logFile.Server().Display() + " in this run"};
    if (link->LastOperationFailed()) return {LogRead::Failed, "the server did not send it"};
    return {LogRead::Missing, {}};
}

// The report of file's entries in the error_log of file's folder, or a line that says why there are
// none; rows gets its rows as data. complete tells whether it may stand for the tab's life: a tab without
// a file, or a log that is there but whose reading failed or was cancelled, is looked at again next time.
std::shared_ptr<TextBlock> BuildReport(frmPenwick2& window, const FileInfo* file, bool& complete,
                                       std::vector<ErrorRow>& rows) {
    WaitPointer wait(window.GetPlatform(), &window);
    complete = false;
    std::string report;
    if (!file) {
        report = ErrorReportBuilder::NoteReport("No tab is open, so there is no error_log to read.");
    } else if (!file->NamesFile()) {
        report =
            ErrorReportBuilder::NoteReport("This tab has no file yet, so there is no error_log to read.");
    } else {
        ErrorReportBuilder builder(file->IsRemote() ? file->ServerFolder() + file->FileName()
                                                    : file->FilePath());
        FileInfo logFile;
        logFile.SetFullPath(file->FolderPath() + kLogName);
        const LogRead read = logFile.IsRemote() ? ReadServerLog(window, logFile, builder)
                                                : ReadLocalLog(window, logFile.FilePath(), builder);
        complete = read.outcome != LogRead::Failed;
        if (read.outcome == LogRead::Missing)
            report = ErrorReportBuilder::NoteReport("No error_log in this folder.");
        else if (read.outcome == LogRead::Failed)
            report = ErrorReportBuilder::NoteReport("The error_log could not be read: " + read.reason);
        else if (builder.RowCount() == 0)
            report =
                ErrorReportBuilder::NoteReport("The error_log has no entries for " + file->FileName() + ".");
        else
            report = builder.Finish();
        rows = builder.Rows();
    }
    auto block = std::make_shared<TextBlock>();
    block->SetText(std::move(report));
    return block;
}

// The margin marks of the file's own rows.
std::vector<ErrorMark> LogMarks(const std::vector<ErrorRow>& rows) {
    std::vector<ErrorMark> marks;
    for (const ErrorRow& row : rows)
        if (row.path.empty()) marks.push_back({row.line, row.message});
    return marks;
}

}  // namespace

void frmPenwick2::mnuPHPErrors_Click() {
    mPlatform.SetMousePointer(this, MousePointer::Hourglass);
    try {
        if (mCurrentTab < 1)
            throw Failure("There is no tab open, so there is no server to read the error_log from.");
        ShowErrorLog(mPlatform, this, *Tab(mCurrentTab).File);
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
    mPlatform.SetMousePointer(this, MousePointer::Default);
}

void frmPenwick2::Inkwell1_ContentRequested(QString& caption, TextBlock& content) {
    if (caption != QLatin1String("Errors")) {
        content.AppendLine((QStringLiteral("Caption Not Recognized '") + caption + u'\'').toStdString());
        return;
    }
    // The editor waits inside its own event for the answer: a failure is told here, never left to it.
    Guarded([&] {
        std::shared_ptr<TextBlock> report = mCurrentTab > 0 ? Tab(mCurrentTab).ErrorReport : nullptr;
        if (!report) {
            const FileInfo file = mCurrentTab > 0 ? Tab(mCurrentTab).File->GetFileInfo() : FileInfo();
            bool complete = false;
            std::vector<ErrorRow> rows;
            report = BuildReport(*this, mCurrentTab > 0 ? &file : nullptr, complete, rows);
            if (mCurrentTab > 0) {
                if (complete) Tab(mCurrentTab).ErrorReport = report;
                // Marked when the report is made: a report kept leaves the marks where editing moved them.
                mInkwell->ErrorMarks().Set(Tab(mCurrentTab).Document->View(), ErrorMarkSource::Log,
                                           LogMarks(rows));
            }
        }
        content.InsertBlock(*report, 0, 0);
        // The syntax check of the last save comes first: it is about the text as it is now.
        if (mCurrentTab > 0 && !Tab(mCurrentTab).SyntaxErrors.empty())
            content.Insert(ErrorReportBuilder::kReportHead.size(),
                           PhpLintReport::PaneRows(Tab(mCurrentTab).SyntaxErrors));
    });
}
