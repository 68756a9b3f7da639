// A row of another file followed in the Errors pane: the window opens files the way File > Recent does.
#include "app/frmPenwick2.h"
#include "components/base/Failure.h"
#include "components/editor/Inkwell.h"
#include "php/ErrorRowFile.h"
#include "platform/WaitPointer.h"

#include <optional>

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
