// Find, Find Next, Replace and Goto Line act on the editor, not on files; the search text lives in the
// editor.
#include "app/frmPenwick2.h"
#include "commands/LeadingNumber.h"
#include "components/editor/Inkwell.h"
#include "platform/Platform.h"

void frmPenwick2::mnuToolsFind_Click() {
    const InputAnswer answer =
        mPlatform.InputBox(this, QStringLiteral("Text to find?"), QString(), QString());
    if (answer.text.isEmpty()) return;
    mInkwell->SetSearchText(answer.text);
    mInkwell->FindNext();
}

void frmPenwick2::mnuToolsFindNext_Click() {
    mInkwell->FindNext();
}

void frmPenwick2::mnuToolsReplace_Click() {
    mInkwell->ShowReplaceBar();
}

void frmPenwick2::mnuGotoLine_Click() {
    const InputAnswer answer =
        mPlatform.InputBox(this, QStringLiteral("What line number would you like to goto?"),
                           QStringLiteral("Line #?"), QString());
    if (answer.text.isEmpty() || CurrentTab() == 0) return;
    mInkwell->GotoLine(LeadingNumber(answer.text));
}
