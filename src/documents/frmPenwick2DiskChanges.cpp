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

std::string DiskMessage(const TabRecord& r) {
    const std::string name = r.File->GetFileInfo().FileName();
    switch (r.Disk.Showing()) {
    case DiskWatch::Shown::Changed:
        return name + " changed on disk.";
    case DiskWatch::Shown::Gone:
        return name + " was deleted or moved away; saving makes it again.";
    case DiskWatch::Shown::Nothing:
        break;
    }
    return {};
}
}  // namespace

void frmPenwick2::NoticeDiskChange(int32_t n, bool mayReload) {
    if (n < 1 || n > mTabCount || mNoticingDisk) return;
    TabRecord& r = Tab(n);
    const FileInfo info = r.File->GetFileInfo();
    if (!info.NamesFile() || info.IsRemote()) return;
    const std::optional<FileLink::Stamp> known = r.File->KnownStamp(info);
    const std::optional<FileLink::Stamp> now = FileLink::LocalStamp(info.FullPath());
    if (known == now && r.Disk.Showing() == DiskWatch::Shown::Nothing) return;  // the usual case
    const DiskWatch::Action action = r.Disk.Look(known, now, r.Modified == Yes);
    if (action == DiskWatch::Action::Nothing) return;
    if (action == DiskWatch::Action::Reload) {
        // A tab in the background reloads when it is shown: the editor holds only the shown tab's view.
        if (!mayReload || n != mCurrentTab) return;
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
    if (n != mCurrentTab) return;  // said when the tab is shown
    ShowDiskBar();
    // A change is the bar's to say; the status bar keeps what it said (a recovery, say) until then.
    if (action != DiskWatch::Action::ShowChanged) SetStatusText(TabStatus(r));
}

void frmPenwick2::ReloadTab(int32_t n) {
    SaveViewState(n);
    const std::array<int32_t, 4> view = Tab(n).ViewState;
    const QsciScintilla& editor = *mInkwell->Editor();
    const TextPlace caret = PlaceOf(editor, view[1]), anchor = PlaceOf(editor, view[2]);
    const FileInfo info = Tab(n).File->GetFileInfo();
    if (!OpenIntoTab(info, true)) return;
    TabRecord& r = Tab(n);
    mInkwell->SetViewState(view[0], PositionOf(editor, caret), PositionOf(editor, anchor), view[3]);
    SaveViewState(n);
    SetStatusText(TabStatus(r) + QStringLiteral("  ") +
                  QString::fromStdString(info.FileName() + " changed on disk and was reloaded."));
}

void frmPenwick2::ShowDiskBar() {
    DiskChangeBar& bar = *mInkwell->DiskBar();
    if (mCurrentTab == 0) {
        bar.Close();
        return;
    }
    const TabRecord& r = Tab(mCurrentTab);
    const std::string message = DiskMessage(r);
    if (message.empty())
        bar.Close();
    else
        bar.Open(QString::fromStdString(message), r.Disk.Showing() == DiskWatch::Shown::Changed);
}

QString frmPenwick2::TabStatus(const TabRecord& r) const {
    const FileInfo& info = r.File->GetFileInfo();
    QStringList parts;
    parts << QString::fromStdString(info.IsRemote() ? info.RemotePath() : info.FullPath());
    const std::string gone = r.Disk.Showing() == DiskWatch::Shown::Gone ? DiskMessage(r) : std::string();
    for (const std::string& notice : {r.Notice, gone})
        if (!notice.empty()) parts << QString::fromStdString(notice);
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  "));
}

void frmPenwick2::NoticeDiskChangeOnReturn() {
    // A question or a progress window still open belongs to work under way; the next return looks.
    if (!mLoaded || mSwitching || mCurrentTab == 0 || QApplication::activeModalWidget()) return;
    NoticeDiskChange(mCurrentTab, true);
}

void frmPenwick2::DiskBar_Reload() {
    if (mCurrentTab == 0) return;
    const std::string name = Tab(mCurrentTab).File->GetFileInfo().FileName();
    const MsgAnswer answer = mPlatform.MsgBox(
        this,
        QString::fromStdString("Reload " + name +
                               " as it is on disk?\n\nThe changes in this tab will be lost."),
        MsgButtons::YesCancel, MsgIcon::Question, Platform::AppTitle());
    if (answer != MsgAnswer::Yes) return;
    ReloadTab(mCurrentTab);
    mInkwell->setFocus();
}

void frmPenwick2::DiskBar_KeepMine() {
    if (mCurrentTab == 0) return;
    TabRecord& r = Tab(mCurrentTab);
    const FileInfo info = r.File->GetFileInfo();
    // The file as it is now becomes the one the tab's text goes over: the next save asks no more.
    if (const std::optional<FileLink::Stamp> now = FileLink::LocalStamp(info.FullPath())) {
        r.File->RememberStamp(info, *now);
        r.Disk.Settled();
    } else {
        r.Disk.KeepGone();
    }
    ShowDiskBar();
    SetStatusText(TabStatus(r));
    mInkwell->setFocus();
}
