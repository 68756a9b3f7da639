#include "php/ErrorLogBox.h"

#include "components/filelink/FileLink.h"
#include "components/text/Utf8.h"
#include "platform/Platform.h"
#include "platform/TransferRunner.h"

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

}  // namespace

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
