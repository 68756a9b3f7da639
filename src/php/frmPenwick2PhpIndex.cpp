// The PHP function index builder command. The run goes to a worker thread behind the progress window, so
// the window keeps painting, nothing else runs meanwhile and Cancel reaches the run; the status line
// follows the pages as they are fetched.
#include "app/frmPenwick2.h"
#include "components/php/PhpIndexBuilder.h"
#include "php/PhpFunctionSource.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <functional>

namespace {

QString RunLabel(const QString& site) {
    return QStringLiteral("Reading the function pages of the PHP manual at %1").arg(site);
}

// The status line belongs to the window thread: the texts go there in the order they were told.
PhpIndexListener ListenerFor(QObject* window, const std::function<void(const QString&)>& show,
                             const TransferProgress& progress) {
    PhpIndexListener listener;
    listener.status = [window, show](const std::string& text) {
        QMetaObject::invokeMethod(
            window, [show, status = QString::fromStdString(text)] { show(status); }, Qt::QueuedConnection);
    };
    listener.keepGoing = [&progress](uint64_t received) { return progress(received, 0); };
    return listener;
}

}  // namespace

void frmPenwick2::mnuHelpParsePHPDocumentation_Click() {
    PhpIndexOutcome outcome;
    {
        WaitPointer wait(mPlatform, this);
        const QString& site = mEnvironment.phpManualSite;
        PhpIndexBuilder builder(mEnvironment.WritableFolder().toStdString(), site.toStdString());
        const auto show = [this](const QString& text) { SetStatusText(text); };
        mPlatform.RunWork(this, RunLabel(site), [&](const TransferProgress& progress) {
            outcome = builder.Run(ListenerFor(this, show, progress));
        });
    }
    // The editor's function names come from the file just written.
    mPhpFunctions->Forget();
    if (!outcome.status.empty()) SetStatusText(QString::fromStdString(outcome.status));
    if (!outcome.message.empty())
        mPlatform.MsgBox(this, QString::fromStdString(outcome.message), MsgButtons::OK, MsgIcon::None,
                         Platform::AppTitle());
}
