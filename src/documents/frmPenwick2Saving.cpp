// Saving tabs back to their files, the two group commands and the upload portal. Every save goes through
// SaveTab, which marks a tab saved only once its link has written the file.
#include "app/frmPenwick2.h"
#include "components/editor/Inkwell.h"
#include "components/editor/StyleSheet.h"
#include "components/editor/Tabs.h"
#include "components/filelink/FileInfoGuard.h"
#include "components/model/CodeContainers.h"
#include "components/model/TabView.h"
#include "components/text/AsciiCase.h"
#include "documents/FileFilters.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

bool frmPenwick2::SaveTab(int32_t& n) {
    TabRecord& t = Tab(n);
    FileLink& link = *t.File;
    EditDocument& d = *t.Document;
    const std::string pathBefore = link.GetFileInfo().FullPath();
    mInkwell->AnnounceEdits();  // edits not yet announced belong to the text being saved
    // A file changed on disk shows its bar now, while the save asks whether to write over it.
    NoticeDiskChange(n, false);
    // The view replays its edits on the block it is bound to, so syncing leaves the block holding exactly
    // the view's text; emptying the block first would lose the text the edits apply to.
    if (t.Modified == Yes) SyncTabText(t, *d.View());
    const uint64_t editsSaved = d.View()->EditsSynced();
    link.NameInQuestions(TabName(n));
    // Marked saved only when the write worked: a failure raised here leaves the tab changed.
    if (!link.SaveFile(link.GetFileInfo(), d.Content())) return false;
    const FileInfo& info = link.GetFileInfo();
    if (!SameIgnoringCase(d.Content().Kind(), info.Extension())) {
        // Saved under a new extension: the editor treats the text as the new kind of file.
        d.ClearMarks(-1);
        d.SetBaseDocument(mCodeContainers->BaseDocument().get());
        d.Content().SetTextMode(mStyleSheet->FileTextMode(info.FilePath()));
        d.SetBaseTextMode(mCodeContainers->BaseDocument()->Content().TextMode());
        d.SetContainer(mCodeContainers.get());
        d.Content().SetKind(info.Extension());
        d.SetKind(info.Extension());
        d.View()->SetKind(d.Kind());
        d.Rebuild();
        t.ViewFlag = No;
        mInkwell->SetViewFlag(t.ViewFlag == Yes);
    }
    MarkTabSaved(n, editsSaved);
    CheckSyntax(n);                                           // after the save, which it never holds up
    if (info.FullPath() != pathBefore) RememberRecent(info);  // a tab without a file asked where
    return true;
}

void frmPenwick2::MarkTabSaved(int32_t n, uint64_t editsSaved) {
    TabRecord& t = Tab(n);
    t.Disk.Settled();  // the file holds what the tab wrote
    if (n == mCurrentTab) {
        ShowDiskBar();
        SetStatusText(TabStatus(t));
    }
    // The save point goes where the written text is, so that undo stops there and coming back to it by
    // undo or redo leaves the tab unchanged. Edited while it was written, the tab stays changed.
    if (!mInkwell->MarkSaved(*t.Document->View(), editsSaved)) return;
    ForgetJournal(t);
    t.Modified = No;
    mTabsStrip->SetTabModified(n, false);
}

void frmPenwick2::mnuSave_Click() {
    if (mCurrentTab == 0) return;
    if (Tab(mCurrentTab).File->GetFileInfo().FilePath().empty()) {
        mnuSaveAs_Click();
        return;
    }
    WaitPointer wait(mPlatform, this);
    Guarded([this] { SaveTab(mCurrentTab); });
    mTabsStrip->Refresh();
}

void frmPenwick2::mnuSaveAs_Click() {
    if (mCurrentTab == 0) return;
    WaitPointer wait(mPlatform, this);
    Guarded([this] {
        FileLink& link = *Tab(mCurrentTab).File;
        FileInfoGuard before(link);
        link.NameInQuestions(TabName(mCurrentTab));
        link.ChooseSaveTarget(kServerFilter, 1, before.Before().FileName());
        if (link.GetFileInfo().FileName().empty()) return;  // cancelled
        // Until the text is written there, the tab names the file that holds it.
        bool saved = false;
        try {
            saved = SaveTab(mCurrentTab);
        } catch (...) {
            before.Restore();
            SwitchToTab(mCurrentTab);
            throw;
        }
        if (saved) {
            before.Keep();
            RememberRecent(link.GetFileInfo());
        } else {
            before.Restore();
        }
        SwitchToTab(mCurrentTab);
    });
}

void frmPenwick2::mnuSaveAll_Click() {
    WaitPointer wait(mPlatform, this);
    // A tab's link asks where to save a tab that has no file yet, with that tab shown and named; Cancel
    // leaves that tab changed. A tab that fails says so and the others are still saved. The tab that was
    // shown is shown again at the end.
    const int32_t shownBefore = mCurrentTab;
    for (int32_t n = 1; n <= mTabCount; ++n) {
        if (Tab(n).Modified != Yes) continue;
        if (!Tab(n).File->GetFileInfo().NamesFile() && n != mCurrentTab) SwitchToTab(n);
        Guarded([this, &n] { SaveTab(n); });
    }
    if (shownBefore != 0) SwitchToTab(shownBefore);
}

std::string frmPenwick2::TabName(int32_t n) {
    const FileInfo& info = Tab(n).File->GetFileInfo();
    return info.NamesFile() ? info.FileName() : "untitled (tab " + std::to_string(n) + ")";
}

void frmPenwick2::mnuOpenGroup_Click() {
    if (mCurrentTab == 0) return;
    // The chosen group is not opened: the tab goes on naming its own file, so that a later save never
    // writes the tab's text over the group file.
    Guarded([this] {
        FileInfoGuard before(*Tab(mCurrentTab).File);
        Tab(mCurrentTab).File->ShowOpenDialog(kGroupFilter, 1);
    });
}

void frmPenwick2::mnuToolsUploadPortal_Click() {
    if (mCurrentTab == 0) return;
    Guarded([this] { Tab(mCurrentTab).File->ShowUploadPortal(); });
}
