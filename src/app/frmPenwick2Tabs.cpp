// The window's side of the tab set: showing the current tab's document in the editor and on the strip,
// adding and closing tabs, following what the documents announce, and the answers to the events of the
// strip and the editor.
#include "app/frmPenwick2.h"

#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"
#include "components/model/TabView.h"
#include "php/SyntaxCheckRunner.h"
#include "platform/Platform.h"

void frmPenwick2::ConnectTabSet() {
    connect(mTabs.get(), &TabSet::ShowWanted, this, &frmPenwick2::SwitchToTab);
    connect(mTabs.get(), &TabSet::DocumentChanged, this, &frmPenwick2::Document_Changed);
    connect(mTabs.get(), &TabSet::DocumentSaved, this, &frmPenwick2::Document_Saved);
    connect(mTabs.get(), &TabSet::DocumentDiskNoticed, this, &frmPenwick2::Document_DiskNoticed);
    connect(mTabs.get(), &TabSet::DocumentKindChanged, this, &frmPenwick2::Document_KindChanged);
    connect(mTabs.get(), &TabSet::Problem, this, &frmPenwick2::SetStatusText);
}

void frmPenwick2::AddTab() {
    mTabs->Add();
    Load();  // the window loads when the tab set first touches its controls
    mTabsStrip->setVisible(true);
    mInkwell->setVisible(true);
    if (CurrentTab() > 0) SaveViewState(CurrentTab());
    mTabsStrip->AddTabButton();
    SwitchToTab(TabCount());
}

void frmPenwick2::SwitchToTab(int32_t n) {
    if (mSwitching) return;
    // Edits not yet announced (made by a call, announced when control returns to the event loop) belong
    // to the tab shown now: announced during the switch they would be dropped, the tab left unmarked.
    mInkwell->AnnounceEdits();
    mSwitching = true;
    if (n == 0) {
        mInkwell->SetDisplayText(QString());
        mSwitching = false;
        return;
    }
    // The tab being left keeps its caret, selection and scroll for when it is shown again; a switch to the
    // tab already shown (a key with one tab, Save All Tabs) leaves them where the user put them. After a
    // close the editor may show none of the tabs.
    const TabView* view = mInkwell->CurrentView();
    for (int32_t shown = 1; view && shown <= TabCount(); ++shown)
        if (mTabs->Document(shown).Text()->View().get() == view) {
            SaveViewState(shown);
            break;
        }
    mTabs->SetCurrent(n);
    TabDocument& document = mTabs->Document(CurrentTab());
    EditDocument& text = *document.Text();
    const TabDocument::ViewPlace& place = document.Place();
    mInkwell->AttachView(text.Content(), *text.View());
    mInkwell->SetDocument(document.Text());
    mInkwell->SetViewState(place[0], place[1], place[2], place[3]);
    mInkwell->SetViewFlag(document.ErrorsPaneOpen());
    SaveViewState(CurrentTab());
    SetStatusText(TabStatus(document));
    ShowDiskBar();  // the bar belongs to the tab it speaks of
    mTabsStrip->SetTabColor(text.View()->ViewColor());
    mTabsStrip->SetTabAccentColor(mAccentColor);
    mTabsStrip->SetSelectedTab(CurrentTab());
    mTabsStrip->Refresh();
    // Whatever showed the tab (start-up, New Tab, an open, a click on the strip, a key), typing goes on
    // in its text; a window that is not active yet gives the editor the focus once it is.
    mInkwell->setFocus();
    mSwitching = false;
}

void frmPenwick2::SaveViewState(int32_t n) {
    TabDocument::ViewPlace place;
    mInkwell->GetViewState(place[0], place[1], place[2], place[3]);
    mTabs->Document(n).KeepPlace(place, mInkwell->ViewFlag());
}

bool frmPenwick2::CloseTab(int32_t n, bool stripHandled) {
    if (n > TabCount() || n < 1) return true;
    if (mTabs->Document(n).IsChanged() && !mTabs->MayDropChanges(n)) {
        // Cancelled, or the user wanted it saved and it was not: the tab stays, with its button.
        if (stripHandled) mTabsStrip->AddTabButton();
        mTabsStrip->SetSelectedTab(CurrentTab());
        mTabsStrip->Refresh();
        return false;
    }
    DropTab(n, stripHandled);
    return true;
}

void frmPenwick2::DropTab(int32_t n, bool stripHandled) {
    TabDocument& document = mTabs->Document(n);
    EditDocument& text = *document.Text();
    mInkwell->DetachView();
    mInkwell->SetCurrentView(nullptr);
    text.View()->Release();
    text.SetView(nullptr);
    text.ClearMarks(0);
    const int32_t countBefore = TabCount();
    mTabs->Remove(n);
    if (!stripHandled) mTabsStrip->RemoveTabButton(countBefore, true);
    if (CurrentTab() != 0) {
        SwitchToTab(CurrentTab());
    } else {
        mTabsStrip->setVisible(false);
        mInkwell->setVisible(false);
        ShowDiskBar();
        SetStatusText(QString());
    }
}

bool frmPenwick2::CloseAllTabs() {
    // Every answer is had before a tab closes: Cancel at any question leaves every tab.
    if (!mTabs->AskToSaveChanged()) return false;
    for (int32_t n = TabCount(); n >= 1; --n)
        DropTab(n, false);
    return true;
}

void frmPenwick2::Document_Changed(int32_t n, bool changed) {
    if (n > 0) mTabsStrip->SetTabModified(n, changed);
}

void frmPenwick2::Document_Saved(int32_t n, const FileInfo& file, bool named) {
    mSyntaxChecks->Check(n);          // after the save, which it never holds up
    if (named) RememberRecent(file);  // File > Recent, whichever way the tab was saved
}

void frmPenwick2::Document_DiskNoticed(int32_t n, DiskWatch::Action action) {
    if (n != CurrentTab() || action == DiskWatch::Action::Nothing) return;  // said when the tab is shown
    ShowDiskBar();
    // A change is the bar's to say; the status bar keeps what it said (a recovery, say) until then.
    if (action != DiskWatch::Action::ShowChanged) SetStatusText(TabStatus(mTabs->Document(n)));
}

void frmPenwick2::Document_KindChanged(int32_t n) {
    if (n == CurrentTab()) mInkwell->SetViewFlag(false);
}

void frmPenwick2::ShowNewTab() {
    AddTab();
    mTabsStrip->SetNewTabNumber(TabCount());
}

void frmPenwick2::RefreshStrip() {
    mTabsStrip->Refresh();
}

void frmPenwick2::Tabs1_TabSelected(int tab) {
    if (mSwitching) return;
    SwitchToTab(tab);
    NoticeDiskChange(CurrentTab(), true);
}

void frmPenwick2::Tabs1_TabCloseRequested(int tab) {
    CloseTab(tab, true);
}

void frmPenwick2::Tabs1_TabCaptionNeeded(int tab, QString& caption) {
    if (tab > TabCount() || tab < 1)
        caption = QStringLiteral("Tab ") + QString::number(tab);
    else
        caption = QString::fromStdString(mTabs->Document(tab).Info().FileName());
}

void frmPenwick2::Tabs1_TabModifiedQuery(int tab, int16_t& modified) {
    if (tab > TabCount() || tab < 1) return;
    modified = mTabs->Document(tab).IsChanged() ? -1 : 0;  // the strip's yes is -1
}

void frmPenwick2::Inkwell1_TextChanged() {
    if (mSwitching || CurrentTab() == 0) return;
    TabDocument& document = mTabs->Document(CurrentTab());
    TabView& view = *mInkwell->CurrentView();
    const bool savedText = mInkwell->ShowsSavedText();
    document.TakeEdits(view, savedText);
    if (!savedText && document.HasJournal())
        SaveViewState(CurrentTab());  // the journal keeps where the user is typing
}
