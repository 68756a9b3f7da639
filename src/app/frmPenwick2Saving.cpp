// The menu's saves, the two group commands and the upload portal. Every save goes through
// TabDocument::Save, which marks a tab saved only once its link has written the file.
#include "app/frmPenwick2.h"
#include "components/editor/Tabs.h"
#include "components/filelink/FileInfoGuard.h"
#include "documents/FileFilters.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

void frmPenwick2::mnuSave_Click() {
    if (CurrentTab() == 0) return;
    if (mTabs->Document(CurrentTab()).Info().FilePath().empty()) {
        mnuSaveAs_Click();
        return;
    }
    WaitPointer wait(mPlatform, this);
    Guarded([this] { mTabs->Document(CurrentTab()).Save(); });
    mTabsStrip->Refresh();
}

void frmPenwick2::mnuSaveAs_Click() {
    if (CurrentTab() == 0) return;
    WaitPointer wait(mPlatform, this);
    Guarded([this] {
        try {
            mTabs->Document(CurrentTab()).SaveAs(kServerFilter);
        } catch (...) {
            SwitchToTab(CurrentTab());
            throw;
        }
        SwitchToTab(CurrentTab());
    });
}

void frmPenwick2::mnuSaveAll_Click() {
    WaitPointer wait(mPlatform, this);
    // A tab's link asks where to save a tab that has no file yet, with that tab shown and named; Cancel
    // leaves that tab changed. A tab that fails says so and the others are still saved. The tab that was
    // shown is shown again at the end.
    const int32_t shownBefore = CurrentTab();
    for (int32_t n = 1; n <= TabCount(); ++n) {
        TabDocument& document = mTabs->Document(n);
        if (!document.IsChanged()) continue;
        if (!document.Info().NamesFile() && n != CurrentTab()) SwitchToTab(n);
        Guarded([&document] { document.Save(); });
    }
    if (shownBefore != 0) SwitchToTab(shownBefore);
}

void frmPenwick2::mnuOpenGroup_Click() {
    if (CurrentTab() == 0) return;
    // The chosen group is not opened: the tab goes on naming its own file, so that a later save never
    // writes the tab's text over the group file.
    Guarded([this] {
        FileLink& link = *mTabs->Document(CurrentTab()).File();
        FileInfoGuard before(link);
        link.ShowOpenDialog(kGroupFilter, 1);
    });
}

void frmPenwick2::mnuToolsUploadPortal_Click() {
    if (CurrentTab() == 0) return;
    Guarded([this] { mTabs->Document(CurrentTab()).File()->ShowUploadPortal(); });
}
