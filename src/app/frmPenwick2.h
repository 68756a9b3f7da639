#pragma once
// The main window: a tab strip, the editor and a status bar over the tab set, whose documents hold the
// state of every tab; the window shows the current one and follows the set's signals. Its commands are
// functions over a CommandContext in src/commands, one file a topic; the pieces they need that the window
// owns (the Errors pane, the syntax checks, the PHP function index) are classes of their own in src/php.
#include "app/AppEnvironment.h"
#include "app/MainLayout.h"
#include "codelib/LibraryFolder.h"
#include "commands/CommandTable.h"
#include "commands/CommandWindow.h"
#include "components/launch/LaunchTarget.h"
#include "components/session/RecentFiles.h"
#include "components/session/SessionRecord.h"
#include "documents/TabSet.h"
#include "platform/Twips.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ErrorLogWatch;
class ErrorsPane;
class CodeContainers;
class FocusHook;
class DocumentEditor;
class JournalBook;
struct OrphanJournal;
struct TabIdentity;
class Inkwell;
class SyntaxCheckRunner;
class PhpFunctionHelp;
class Platform;
class QAction;
class QLabel;
class QMenu;
class QMimeData;
class StyleSheet;
class Tabs;

class frmPenwick2 : public QMainWindow, private CommandWindow {
    Q_OBJECT
public:
    // links: what every tab's file link uses for servers; without it, tabs know local files only.
    frmPenwick2(Platform& platform, const AppEnvironment& environment, FileLinkServices links = {},
                QWidget* parent = nullptr);
    ~frmPenwick2() override;

    // --- the tab set (app/frmPenwick2Tabs.cpp) ---
    void AddTab();
    void SwitchToTab(int32_t n);
    void SaveViewState(int32_t n);
    // Closes tab n, asking first whether to save its changes; false when it stays (Cancel, or a save
    // that failed).
    bool CloseTab(int32_t n, bool stripHandled);
    // Closes every tab, the last first, once every changed one was asked about; false when the user
    // cancelled (or a save failed) and every tab stayed.
    bool CloseAllTabs();

    // --- state, for the commands of other folders and for tests (app/frmPenwick2.cpp) ---
    int32_t TabCount() const { return mTabs ? mTabs->Count() : 0; }
    int32_t CurrentTab() const { return mTabs ? mTabs->Current() : 0; }
    TabSet& Tabs() const { return *mTabs; }
    Inkwell* Inkwell1() const { return mInkwell; }
    ::Tabs* Tabs1() const { return mTabsStrip; }
    QString StatusText() const;
    const MainLayout& LastLayout() const { return mLastLayout; }
    CodeContainers* Containers() const { return mCodeContainers.get(); }
    Platform& GetPlatform() const { return mPlatform; }
    // A fresh file link, as every tab gets one.
    std::shared_ptr<FileLink> NewFileLink();
    // The window's commands, by id: its menus, its items and its key commands (app/MainWindowCommands.cpp).
    CommandTable& Commands() const { return *mCommands; }
    // Converts between twips and this window's pixels.
    int Px(float twips) const { return TwipsToPixels(*this, twips); }
    float Twips(int pixels) const { return PixelsToTwips(*this, pixels); }

    // --- opening files (app/frmPenwick2Opening.cpp) ---
    // Reads the file that the current tab's link names into the tab, as a new document of its kind. A read
    // the user cancels, or one that fails (said in a message), leaves the tab's text as it was and its link
    // naming before; a file that is not there opens empty, named, and its first save makes it.
    // reloading: the tab's own file read again (it changed on disk); one that cannot be read leaves the
    // tab as it was and says why in the status bar, and the file is not added to File > Recent. Answers
    // whether the tab holds the file now.
    bool OpenIntoTab(const FileInfo& before = FileInfo(), bool reloading = false);
    // Shows the tab that has info open already; otherwise opens info in a new tab (or, with reuseBlank,
    // in the current tab while it is the empty tab Penwick starts with) through link, given, or the tab's
    // own. A file that cannot be read leaves no tab behind. Answers whether info is shown.
    bool OpenInOwnTab(const FileInfo& info, const std::shared_ptr<FileLink>& link = nullptr,
                      bool reuseBlank = false);
    // Shows tab n, whose file the user asked to open.
    void ShowOpenTab(int32_t n);
    // Opens each file the group file that the current tab's link names lists in a tab of its own, on the
    // group's server; the tab names before again.
    void LoadGroup(const FileInfo& before);
    void Inkwell1_DataDropped(const QMimeData* data);

    // --- files named on the command line or handed over by another Penwick (app/frmPenwick2CommandLine.cpp)
    // Opens each in a tab of its own, in order, the last one shown, and brings the window to the front.
    // While other work waits for the user (a question, a progress window), the files wait for it to end.
    void OpenTargets(const std::vector<LaunchTarget>& targets);

    // --- a local tab's file changed on disk by another program (app/frmPenwick2DiskChanges.cpp) ---
    // Looks whether tab n's file is still as the tab read or last wrote it. A changed file reloads into a
    // tab without unsaved changes when mayReload (the tab is shown), keeping caret and scroll; a tab with
    // changes shows the bar over the editor, as does a file that is gone.
    void NoticeDiskChange(int32_t n, bool mayReload);
    // The bar's two answers, for the current tab.
    void DiskBar_Reload();
    void DiskBar_KeepMine();

    // --- the journal of unsaved text (app/frmPenwick2Journal.cpp) ---
    // Brings back, as changed tabs, the unsaved text that a Penwick which no longer runs left in the
    // journal; says how many in the status bar. Runs once the window is up; answers the tabs recovered.
    int RecoverJournals();
    JournalBook* Journal() const { return mJournal.get(); }

    // --- what Penwick remembers from one run to the next: the last session's tabs
    // (app/frmPenwick2Session.cpp), the recent files (app/frmPenwick2Recent.cpp), the window's
    // size and place (app/frmPenwick2Place.cpp) ---
    // Opens again the tabs that were open at the last Exit, each with its caret and scroll, the current
    // one current; a file that is gone is named in one message. Nothing when the setting RestoreSession
    // is off. A tab that the journal of unsaved text brought back is not opened twice.
    void RestoreLastSession();
    // File > Recent.
    QMenu* RecentMenu() const;
    const RecentFiles& Recent() const { return mRecent; }
    void mnuRecentFile_Click(const RememberedFile& file);

    // --- PHP (the window owns the pieces, php/ holds them) ---
    // The syntax checks of PHP tabs just saved that are still running (php/SyntaxCheckRunner.cpp).
    size_t SyntaxChecksRunning() const;
    // A row of another file followed in the Errors pane: that file, by its path as the row shows it, at
    // line (app/frmPenwick2ErrorRows.cpp).
    void OpenErrorRowFile(const QString& shownPath, int64_t line);
    // The Errors pane's watch on the log (php/ErrorsPane.cpp).
    ErrorLogWatch* ErrorWatch() const;

    // --- events of the strip and the editor (app/frmPenwick2Tabs.cpp; SimStart in app/frmPenwick2.cpp) ---
    void Tabs1_TabSelected(int tab);
    void Tabs1_TabCloseRequested(int tab);
    void Tabs1_TabCaptionNeeded(int tab, QString& caption);
    void Tabs1_TabModifiedQuery(int tab, int16_t& modified);
    void Inkwell1_TextChanged();
    void Inkwell1_SimStart();

    // Runs a handler; a failure it raises is shown with its description, never a crash.
    void Guarded(const std::function<void()>& handler);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Initialize();
    void Load();
    void Unload();
    void CreateControls();
    std::vector<CommandRow> CommandRows();
    void ConnectEvents();
    // What the commands ask of the window (commands/CommandWindow.h): app/frmPenwick2Tabs.cpp, About in
    // app/frmPenwick2.cpp.
    void ShowNewTab() override;
    void ShowTab(int32_t n) override { SwitchToTab(n); }
    bool CloseShownTab(int32_t n) override { return CloseTab(n, false); }
    bool CloseEveryTab() override { return CloseAllTabs(); }
    void LookAtShownFile() override { NoticeDiskChange(CurrentTab(), true); }
    void RefreshStrip() override;
    bool OpenInNewTab(const FileInfo& info) override { return OpenInOwnTab(info); }
    bool OpenIntoShownTab(const FileInfo& before) override { return OpenIntoTab(before); }
    void ShowOpenedTab(int32_t n) override { ShowOpenTab(n); }
    void OpenGroupFiles(const FileInfo& before) override { LoadGroup(before); }
    void ShowAbout() override;
    void Form_Resize();
    void SetStatusText(const QString& text);
    // What the status bar says of a tab shown: its file, then what the tab has to tell of it (a recovery,
    // a file gone from disk).
    QString TabStatus(const TabDocument& document) const;
    // The file as it is on disk now read into the current tab, its caret and scroll kept.
    void ReloadTab(int32_t n);
    // Shows or hides the bar over the editor as the current tab's file on disk calls for.
    void ShowDiskBar();
    // What the current tab's file went through while the window was in the background.
    void NoticeDiskChangeOnReturn();
    // Takes tab n away without asking.
    void DropTab(int32_t n, bool stripHandled);
    // The window follows the tab set: the strip's marks, the disk bar, the status bar, File > Recent and
    // the syntax check after every save, whichever way it came.
    void ConnectTabSet();
    void Document_Changed(int32_t n, bool changed);
    void Document_Saved(int32_t n, const FileInfo& file, bool named);
    void Document_DiskNoticed(int32_t n, DiskWatch::Action action);
    void Document_KindChanged(int32_t n);
    void OpenJournal();
    bool RecoverTab(const OrphanJournal& orphan, bool first, std::string& why);
    // The saved text of a recovered tab, where undo stops: what its local file holds now, read in its
    // encoding, or "" for a tab without a file; none for a server file or a text too large to compare.
    static std::optional<std::string> SavedTextOf(const TabIdentity& identity, size_t recoveredSize);
    // How a file reopened from what was remembered came out.
    enum class Reopened { Yes, Gone, No };
    // Opens the file in a tab of its own (the empty tab Penwick starts with, if it is still that), a
    // server file over the connection its saved site and the keychain make, else after asking.
    Reopened Reopen(const RememberedFile& file);
    RememberedFile Remember(const FileInfo& info) const;
    // The file a remembered one names now: a server file on the server its saved site says.
    FileInfo RememberedInfo(const RememberedFile& file) const;
    // Puts tab n's caret and first line where the session had them, when its text has that line.
    void PlaceAsInSession(int32_t n, const SessionTab& tab);
    // current: the tab the user had in front before the questions of leaving showed others.
    void SaveSession(int32_t current);
    QString SessionFile() const;
    // A file opened or saved under a new name goes to the top of File > Recent.
    void RememberRecent(const FileInfo& info);
    void LoadRecent();
    void StoreRecent();
    void FillRecentMenu();
    void RestoreWindowPlace();
    void SaveWindowPlace();
    void OpenTarget(const LaunchTarget& target);
    void BringToFront();

    Platform& mPlatform;
    AppEnvironment mEnvironment;
    FileLinkServices mLinkServices;
    std::unique_ptr<CodeContainers> mCodeContainers;
    std::unique_ptr<StyleSheet> mStyleSheet;
    std::unique_ptr<DocumentEditor> mDocumentEditor;  // the editor, as the tab documents reach it
    std::unique_ptr<TabSet> mTabs;
    bool mSwitching = false;
    bool mNoticingDisk = false;  // a look at the files on disk is under way (a reload shows progress)
    int32_t mAccentColor = 0;
    bool mLoaded = false;
    bool mUnloaded = false;
    bool mShownOnce = false;
    bool mPlaceRestored = false;     // the size and place of the last run are the window's
    bool mRestoringSession = false;  // the files opened now are not the user's latest choices
    bool mRecoveryWaiting = false;   // the journal's recovery comes once the session's tabs are open
    RecentFiles mRecent;
    MainLayout mLastLayout;
    LibraryPlaces mCodeLibraryPlaces;
    std::unique_ptr<CommandTable> mCommands;

    QWidget* mClientArea = nullptr;
    ::Tabs* mTabsStrip = nullptr;
    Inkwell* mInkwell = nullptr;
    QLabel* mStatusText = nullptr;
    std::unique_ptr<FocusHook> mFocusHook;
    std::unique_ptr<JournalBook> mJournal;
    std::unique_ptr<ErrorsPane> mErrorsPane;
    QString mJournalProblem;  // why there is no journal, when there is none though one was asked for
    std::unique_ptr<PhpFunctionHelp> mPhpFunctions;    // the editor's PHP function names, F1
    std::unique_ptr<SyntaxCheckRunner> mSyntaxChecks;  // after every save of a PHP tab
    std::vector<LaunchTarget> mWaitingTargets;         // handed over, not opened yet
    bool mTargetsRetry = false;                        // a later try at opening them is due
};
