// The PHP function index in the editor: the words PHP tabs complete and their call tips come from
// PHPDeclares.txt in the folder Penwick writes its files to (the user's data folder once installed), and
// F1 opens the manual's page of the function at the caret.
#include "app/frmPenwick2.h"
#include "components/editor/Inkwell.h"
#include "components/editor/InkwellCompletion.h"
#include "components/php/PhpIndexBuilder.h"
#include "php/PhpFunctionSource.h"
#include "platform/Platform.h"

void frmPenwick2::ConnectPhpFunctions() {
    const QString path =
        mEnvironment.WritableFolder() + QLatin1Char('/') + QLatin1String(PhpIndexBuilder::kDeclarationsFile);
    Inkwell* ink = mInkwell;
    mPhpFunctions =
        std::make_shared<PhpFunctionSource>(path.toStdString(), [ink] { ink->Completion().WordsArrived(); });
    mInkwell->Completion().SetSource(mPhpFunctions);
}

void frmPenwick2::keyPhpManualPage_Press() {
    const QString word = QString::fromStdString(mInkwell->Completion().WordAtCaret());
    if (word.isEmpty()) return;
    const PhpFunctionIndex* index = mPhpFunctions->Index();
    if (!index) {
        SetStatusText(QStringLiteral("No PHP function index yet: ParsePHPDocumentation makes one"));
        return;
    }
    if (!index->Knows(word.toStdString())) {
        SetStatusText(QStringLiteral("No PHP manual page for %1").arg(word));
        return;
    }
    QString site = mEnvironment.phpManualSite;
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    const QString url = site + QString::fromStdString(PhpFunctionIndex::ManualPagePath(word.toStdString()));
    if (!mPlatform.OpenUrl(url)) SetStatusText(QStringLiteral("Cannot open %1 in a browser").arg(url));
}
