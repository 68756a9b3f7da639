// The tab set of the main window: adding, showing, remembering and closing tabs, and the answers to the
// events of the strip and the editor.
#include "app/frmPenwick2.h"

#include "components/base/Failure.h"
#include "components/editor/Inkwell.h"
#include "components/editor/StyleSheet.h"
#include "components/editor/Tabs.h"
#include "components/model/CodeContainers.h"
#include "components/model/TabView.h"
#include "platform/Platform.h"

void frmPenwick2::AttachDocument(std::shared_ptr<EditDocument>& slot, const std::string& kind,
                                 const std::string& key) {
    slot = mCodeContainers->NewDocument(kind);
    slot->SetBaseDocument(mCodeContainers->BaseDocument().get());
    slot->Content().SetTextMode(mStyleSheet->FileTextMode(key));
    slot->SetBaseTextMode(mCodeContainers->BaseDocument()->Content().TextMode());
}

void frmPenwick2::AddTab() {
    ++mTabCount;
    mTabs.emplace_back();
    TabRecord& record = mTabs.back();
    record.File = NewFileLink();
    Load();  // the window loads when the tab set first touches its controls
    mTabsStrip->setVisible(true);
    mInkwell->setVisible(true);
    if (mCurrentTab > 0) SaveViewState(mCurrentTab);
    AttachDocument(record.Document, "txt", "");
    EditDocument& document = *record.Document;
    document.Content().SetKind("txt");
    document.Rebuild();
    document.Content().Reset(0);
    document.View()->Bind(&document.Content(), 0, "");
    record.Modified = No;
    record.Created = 1;
    mTabsStrip->AddTabButton();
    SwitchToTab(mTabCount);
}

namespace {
// The number of the tab whose view the editor shows, or 0: after a close it may be none of them.
int32_t TabShowing(const std::vector<TabRecord>& tabs, int32_t count, const TabView* view) {
    for (int32_t n = 1; view && n <= count; ++n) {
        const TabRecord& r = tabs[static_cast<size_t>(n - 1)];
        if (r.Document && r.Document->View().get() == view) return n;
    }
    return 0;
}
}  // namespace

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
    // tab already shown (a key with one tab, Save All Tabs) leaves them where the user put them.
    if (const int32_t shown = TabShowing(mTabs, mTabCount, mInkwell->CurrentView()); shown > 0)
        SaveViewState(shown);
    mCurrentTab = n > mTabCount ? mTabCount : n;
    TabRecord& r = Tab(mCurrentTab);
    mInkwell->AttachView(r.Document->Content(), *r.Document->View());
    mInkwell->SetDocument(r.Document);
    mInkwell->SetViewState(r.ViewState[0], r.ViewState[1], r.ViewState[2], r.ViewState[3]);
    mInkwell->SetViewFlag(r.ViewFlag == Yes);
    SaveViewState(mCurrentTab);
    SetStatusText(TabStatus(r));
    ShowDiskBar();  // the bar belongs to the tab it speaks of
    mTabsStrip->SetTabColor(r.Document->View()->ViewColor());
    mTabsStrip->SetTabAccentColor(mAccentColor);
    mTabsStrip->SetSelectedTab(mCurrentTab);
    mTabsStrip->Refresh();
    // Whatever showed the tab (start-up, New Tab, an open, a click on the strip, a key), typing goes on
    // in its text; a window that is not active yet gives the editor the focus once it is.
    mInkwell->setFocus();
    mSwitching = false;
}

void frmPenwick2::SaveViewState(int32_t n) {
    TabRecord& r = Tab(n);
    mInkwell->GetViewState(r.ViewState[0], r.ViewState[1], r.ViewState[2], r.ViewState[3]);
    r.ViewFlag = mInkwell->ViewFlag() ? Yes : No;
    JournalViewPlace(r);
}

bool frmPenwick2::CloseTab(int32_t n, bool stripHandled) {
    if (n > mTabCount || n < 1) return true;
    if (Tab(n).Modified == Yes && !MayDropChanges(n)) {
        // Cancelled, or the user wanted it saved and it was not: the tab stays, with its button.
        if (stripHandled) mTabsStrip->AddTabButton();
        mTabsStrip->SetSelectedTab(mCurrentTab);
        mTabsStrip->Refresh();
        return false;
    }
    DropTab(n, stripHandled);
    return true;
}

void frmPenwick2::DropTab(int32_t n, bool stripHandled) {
    TabRecord& r = Tab(n);
    mInkwell->DetachView();
    mInkwell->SetCurrentView(nullptr);
    r.Document->View()->Release();
    r.Document->SetView(nullptr);
    r.Document->ClearMarks(0);
    r.ViewFlag = No;
    ForgetJournal(r);  // saved, or its changes discarded
    const int32_t countBefore = mTabCount;
    mTabs.erase(mTabs.begin() + (n - 1));  // later records move down one place, whole
    if (!stripHandled) mTabsStrip->RemoveTabButton(countBefore, true);
    --mTabCount;
    if (mTabCount < mCurrentTab)
        mCurrentTab = mTabCount;
    else if (n < mCurrentTab)
        --mCurrentTab;
    if (mCurrentTab != 0) {
        SwitchToTab(mCurrentTab);
    } else {
        mTabsStrip->setVisible(false);
        mInkwell->setVisible(false);
        ShowDiskBar();
        SetStatusText(QString());
    }
}

QString frmPenwick2::SaveQuestion(int32_t n) {
    const FileInfo& info = Tab(n).File->GetFileInfo();
    if (!info.NamesFile())
        return QStringLiteral(
                   "Would you like to save your changes?\n\nuntitled (tab %1), which has no file yet")
            .arg(n);
    return QStringLiteral("Would you like to save your changes?\n\n%1\n%2")
        .arg(QString::fromStdString(info.FileName()),
             QString::fromStdString(info.IsRemote() ? info.RemotePath() : info.FullPath()));
}

bool frmPenwick2::MayDropChanges(int32_t n) {
    // The user sees the text the question is about; Cancel puts back the tab that was shown.
    const int32_t shownBefore = mCurrentTab;
    if (n != mCurrentTab) SwitchToTab(n);
    const MsgAnswer answer = mPlatform.MsgBox(this, SaveQuestion(n), MsgButtons::YesNoCancel, MsgIcon::None,
                                              QStringLiteral("Save?"));
    if (answer == MsgAnswer::No) return true;  // the changes are discarded
    bool saved = false;
    const uint64_t editsSaved = Tab(n).Document->View()->EditsSynced();
    if (answer == MsgAnswer::Yes) {
        try {
            saved = SaveTabText(Tab(n));
        } catch (const Cancelled&) {
            // the user stopped the save: the tab stays, changed, and nothing more is said
        } catch (const std::exception& failure) {
            mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
        }
    }
    if (saved) {
        MarkTabSaved(n, editsSaved);
    } else if (shownBefore != mCurrentTab && shownBefore >= 1 && shownBefore <= mTabCount) {
        SwitchToTab(shownBefore);
    }
    return saved;
}

bool frmPenwick2::CloseAllTabs() {
    // Every answer is had before a tab closes: Cancel at any question leaves every tab.
    if (!AskToSaveChangedTabs()) return false;
    for (int32_t n = mTabCount; n >= 1; --n)
        DropTab(n, false);
    return true;
}

void frmPenwick2::mnuNew_Click() {
    AddTab();
    mTabsStrip->SetNewTabNumber(mTabCount);
}

void frmPenwick2::Tabs1_TabSelected(int tab) {
    if (mSwitching) return;
    SwitchToTab(tab);
    NoticeDiskChange(mCurrentTab, true);
}

void frmPenwick2::Tabs1_TabCloseRequested(int tab) {
    CloseTab(tab, true);
}

void frmPenwick2::Tabs1_TabCaptionNeeded(int tab, QString& caption) {
    if (tab > mTabCount || tab < 1)
        caption = QStringLiteral("Tab ") + QString::number(tab);
    else
        caption = QString::fromStdString(Tab(tab).File->GetFileInfo().FileName());
}

void frmPenwick2::Tabs1_TabModifiedQuery(int tab, int16_t& modified) {
    if (tab > mTabCount || tab < 1) return;
    modified = Tab(tab).Modified;
}

void frmPenwick2::Inkwell1_TextChanged() {
    if (mSwitching || mCurrentTab == 0) return;
    TabRecord& r = Tab(mCurrentTab);
    TabView& view = *mInkwell->CurrentView();
    if (mInkwell->ShowsSavedText()) {
        // Undo or redo came back to the saved text: nothing is left to save or to recover.
        view.SyncText(r.Document->Content());
        ForgetJournal(r);
        r.Modified = No;
        mTabsStrip->SetTabModified(mCurrentTab, false);
        return;
    }
    SyncTabText(r, view);
    if (r.Journal) SaveViewState(mCurrentTab);  // the journal keeps where the user is typing
    r.Modified = Yes;
    mTabsStrip->SetTabModified(mCurrentTab, true);
}
