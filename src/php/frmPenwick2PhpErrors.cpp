// The PHP error-log command and the Errors pane's report.
#include "app/frmPenwick2.h"
#include "components/base/Failure.h"
#include "components/php/ErrorReportBuilder.h"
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

// A local log is cut as it is read, off the window's thread: a log of a gigabyte is never held whole.
// False when it is there but could not be read (or the reading was cancelled).
bool ReadLocalLog(frmPenwick2& window, const std::string& path, ErrorReportBuilder& builder) {
    std::string error;
    window.GetPlatform().RunWork(
        &window, QStringLiteral("Reading %1").arg(QString::fromStdString(path)),
        [&](const TransferProgress& progress) { error = builder.AddLogFile(path, progress); });
    std::error_code unknown;
    return error.empty() || !std::filesystem::exists(path, unknown);
}

// The report of file's entries in the error_log of file's folder, read by a link of its own. complete
// tells whether the log was read, or found missing: a log that is there but whose reading failed or was
// cancelled gives no rows this time, and must not stand for the tab's life.
std::shared_ptr<TextBlock> BuildReport(frmPenwick2& window, const FileInfo& file, bool& complete) {
    WaitPointer wait(window.GetPlatform(), &window);
    ErrorReportBuilder builder(file.FileName());
    complete = true;
    if (file.NamesFile()) {
        FileInfo logFile;
        logFile.SetFullPath(file.FolderPath() + kLogName);
        if (logFile.IsRemote()) {
            TextBlock log;
            const std::shared_ptr<FileLink> link = window.NewFileLink();
            link->ReadFile(logFile, log);  // a log that is not there gives a report without rows
            complete = !link->LastOperationFailed();
            builder.AddLog(log);
        } else {
            complete = ReadLocalLog(window, logFile.FilePath(), builder);
        }
    }
    auto report = std::make_shared<TextBlock>();
    report->SetText(builder.Finish());
    return report;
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
            report = BuildReport(*this, file, complete);
            // A tab without a file has no folder to look in yet: its report is made once it names one.
            if (complete && file.NamesFile() && mCurrentTab > 0) Tab(mCurrentTab).ErrorReport = report;
        }
        content.InsertBlock(*report, 0, 0);
    });
}
