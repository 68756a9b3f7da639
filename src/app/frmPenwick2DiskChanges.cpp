// A local tab's file changed on disk by another program (another editor, `git checkout`, an upload
// tool): noticed when the window becomes active again, when the user shows a tab, and right before a
// save. A tab without unsaved changes reloads by itself; one with changes shows the bar over the editor.
#include "app/frmPenwick2.h"
#include "components/editor/DiskChangeBar.h"
#include "components/editor/Inkwell.h"
#include "platform/Platform.h"

#include <QApplication>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {
// A place in the text by line and column: another program's edit above the caret moves the caret's
// offset, not the line the user was on.
struct TextPlace {
    int line = 0, index = 0;
};

TextPlace PlaceOf(const QsciScintilla& editor, int position) {
    TextPlace place;
    editor.lineIndexFromPosition(position, &place.line, &place.index);
    return place;
}

int PositionOf(const QsciScintilla& editor, const TextPlace& place) {
    const int line = std::clamp(place.line, 0, std::max(editor.lines() - 1, 0));
    QString text = editor.text(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    const int end = editor.positionFromLineIndex(line, 0) + static_cast<int>(text.toUtf8().size());
    return std::min(editor.positionFromLineIndex(line, std::max(place.index, 0)), end);
}

}  // namespace

void frmPenwick2::NoticeDiskChange(int32_t n, bool mayReload) {
    if (n < 1 || n > TabCount() || mNoticingDisk) return;
    const DiskWatch::Action action = mTabs->Document(n).LookAtDisk();
    if (action == DiskWatch::Action::Nothing) return;
    if (action == DiskWatch::Action::Reload) {
        // A tab in the background reloads when it is shown: the editor holds only the shown tab's view.
        if (!mayReload || n != CurrentTab()) return;
        mNoticingDisk = true;
        try {
            ReloadTab(n);
        } catch (...) {
            mNoticingDisk = false;
            throw;
        }
        mNoticingDisk = false;
        return;
    }
    Document_DiskNoticed(n, action);
}

void frmPenwick2::ReloadTab(int32_t n) {
    SaveViewState(n);
    const TabDocument::ViewPlace view = mTabs->Document(n).Place();
    const QsciScintilla& editor = *mInkwell->Editor();
    const TextPlace caret = PlaceOf(editor, view[1]), anchor = PlaceOf(editor, view[2]);
    const FileInfo info = mTabs->Document(n).Info();
    if (!OpenIntoTab(info, true)) return;
    mInkwell->SetViewState(view[0], PositionOf(editor, caret), PositionOf(editor, anchor), view[3]);
    SaveViewState(n);
    SetStatusText(TabStatus(mTabs->Document(n)) + QStringLiteral("  ") +
                  QString::fromStdString(info.FileName() + " changed on disk and was reloaded."));
}

void frmPenwick2::ShowDiskBar() {
    DiskChangeBar& bar = *mInkwell->DiskBar();
    if (CurrentTab() == 0) {
        bar.Close();
        return;
    }
    const TabDocument& document = mTabs->Document(CurrentTab());
    const std::string message = document.DiskMessage();
    if (message.empty())
        bar.Close();
    else
        bar.Open(QString::fromStdString(message), document.Disk().Showing() == DiskWatch::Shown::Changed);
}

QString frmPenwick2::TabStatus(const TabDocument& document) const {
    const FileInfo& info = document.Info();
    QStringList parts;
    parts << QString::fromStdString(info.IsRemote() ? info.RemotePath() : info.FullPath());
    const std::string gone =
        document.Disk().Showing() == DiskWatch::Shown::Gone ? document.DiskMessage() : std::string();
    for (const std::string& notice : {document.Notice(), gone})
        if (!notice.empty()) parts << QString::fromStdString(notice);
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  "));
}

void frmPenwick2::NoticeDiskChangeOnReturn() {
    // A question or a progress window still open belongs to work under way; the next return looks.
    if (!mLoaded || mSwitching || CurrentTab() == 0 || QApplication::activeModalWidget()) return;
    NoticeDiskChange(CurrentTab(), true);
}

void frmPenwick2::DiskBar_Reload() {
    if (CurrentTab() == 0) return;
    const std::string name = mTabs->Document(CurrentTab()).Info().FileName();
    const MsgAnswer answer = mPlatform.MsgBox(
        this,
        QString::fromStdString("Reload " + name +
                               " as it is on disk?\n\nThe changes in this tab will be lost."),
        MsgButtons::YesCancel, MsgIcon::Question, Platform::AppTitle());
    if (answer != MsgAnswer::Yes) return;
    ReloadTab(CurrentTab());
    mInkwell->setFocus();
}

void frmPenwick2::DiskBar_KeepMine() {
    if (CurrentTab() == 0) return;
    TabDocument& document = mTabs->Document(CurrentTab());
    document.KeepMineOverDisk();
    ShowDiskBar();
    SetStatusText(TabStatus(document));
    mInkwell->setFocus();
}
