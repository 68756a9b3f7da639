#include "php/PhpFunctionHelp.h"

#include "components/editor/Inkwell.h"
#include "components/editor/InkwellCompletion.h"
#include "components/php/PhpIndexBuilder.h"
#include "php/PhpFunctionSource.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QWidget>

// Building the index: the run goes to a worker thread behind the progress window, so
// the window keeps painting, nothing else runs meanwhile and Cancel reaches the run; the status line
// follows the pages as they are fetched.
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

PhpFunctionHelp::PhpFunctionHelp(Parts parts) : mParts(std::move(parts)) {
    const QString path =
        mParts.writableFolder + QLatin1Char('/') + QLatin1String(PhpIndexBuilder::kDeclarationsFile);
    Inkwell* ink = mParts.editor;
    mFunctions =
        std::make_shared<PhpFunctionSource>(path.toStdString(), [ink] { ink->Completion().WordsArrived(); });
    ink->Completion().SetSource(mFunctions);
}

void PhpFunctionHelp::OpenManualPage() {
    const QString word = QString::fromStdString(mParts.editor->Completion().WordAtCaret());
    if (word.isEmpty()) return;
    const PhpFunctionIndex* index = mFunctions->Index();
    if (!index) {
        mParts.say(QStringLiteral("No PHP function index yet: ParsePHPDocumentation makes one"));
        return;
    }
    if (!index->Knows(word.toStdString())) {
        mParts.say(QStringLiteral("No PHP manual page for %1").arg(word));
        return;
    }
    QString site = mParts.manualSite;
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    const QString url = site + QString::fromStdString(PhpFunctionIndex::ManualPagePath(word.toStdString()));
    if (!mParts.platform->OpenUrl(url)) mParts.say(QStringLiteral("Cannot open %1 in a browser").arg(url));
}

void PhpFunctionHelp::BuildIndex() {
    PhpIndexOutcome outcome;
    {
        WaitPointer wait(*mParts.platform, mParts.window);
        const QString& site = mParts.manualSite;
        PhpIndexBuilder builder(mParts.writableFolder.toStdString(), site.toStdString());
        const auto show = mParts.say;
        mParts.platform->RunWork(mParts.window, RunLabel(site), [&](const TransferProgress& progress) {
            outcome = builder.Run(ListenerFor(mParts.window, show, progress));
        });
    }
    // The editor's function names come from the file just written.
    mFunctions->Forget();
    if (!outcome.status.empty()) mParts.say(QString::fromStdString(outcome.status));
    if (!outcome.message.empty())
        mParts.platform->MsgBox(mParts.window, QString::fromStdString(outcome.message), MsgButtons::OK,
                                MsgIcon::None, Platform::AppTitle());
}
