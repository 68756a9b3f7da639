#pragma once
// One tab's document: the file it names, its text, the journal of its unsaved text, where the user was in
// it, what the Errors pane and the disk told of it, and whether it holds changes. Nothing else changes
// that state, and every change is announced, so that the strip, the status bar and the Errors pane follow
// whichever way the change came (typing, undo, a save from the menu or from a question, an open, a
// recovery).
#include "components/filelink/FileLink.h"
#include "components/journal/TabJournal.h"
#include "components/model/EditDocument.h"
#include "components/php/ErrorReportBuilder.h"
#include "documents/DiskWatch.h"
#include "documents/TabServices.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ErrorPaneReport;
struct JournalBase;
struct OrphanJournal;
struct TabIdentity;
class InkwellLoader;
class TabView;

class TabDocument : public QObject {
    Q_OBJECT
public:
    // The caret and scroll of the tab's view: first line shown, caret, anchor, horizontal offset.
    using ViewPlace = std::array<int32_t, 4>;

    // An empty, unchanged text without a file, through a fresh link.
    explicit TabDocument(const TabServices& services);
    ~TabDocument() override;

    const std::shared_ptr<FileLink>& File() const { return mFile; }
    const FileInfo& Info() const { return mFile->GetFileInfo(); }
    const std::shared_ptr<EditDocument>& Text() const { return mText; }
    bool IsChanged() const { return mChanged; }
    const ViewPlace& Place() const { return mPlace; }
    bool ErrorsPaneOpen() const { return mErrorsPaneOpen; }
    const std::shared_ptr<ErrorPaneReport>& ErrorReport() const { return mErrorReport; }
    const std::vector<ErrorRow>& SyntaxErrors() const { return mSyntaxErrors; }
    // What the status bar adds when the tab is shown (a recovered tab whose file changed since).
    const std::string& Notice() const { return mNotice; }
    const DiskWatch& Disk() const { return mDisk; }
    bool HasJournal() const { return mJournal != nullptr; }
    // How questions name the tab: its file's name, or "untitled (tab n)".
    std::string Name() const;
    // The tab's place on the strip, from 1; the tab set keeps it.
    void SetNumber(int32_t number) { mNumber = number; }
    // Whether this is the empty, unchanged tab without a file that Penwick starts with.
    bool IsBlank() const;

    // The tab reads through link from now on (a file of a group, a server file already connected).
    void UseLink(std::shared_ptr<FileLink> link);
    // How an open came out. failure: what to tell the user (empty when the user cancelled).
    struct Opening {
        bool opened = false;
        bool read = false;  // the file was there and read; false for a new file that opens empty
        std::string failure;
    };
    // Reads the file that the link names as a new text of its kind. A read the user cancels, or one that
    // fails, leaves the text as it was and the link naming before; a file that is not there opens empty,
    // named, and its first save makes it. reloading: the tab's own file again; one that cannot be read
    // leaves the tab as it was, naming its file.
    Opening Open(const FileInfo& before, bool reloading);
    // A new, empty text of kind (an extension), styled as the file key.
    static std::shared_ptr<EditDocument> NewText(const TabServices& services, const std::string& kind,
                                                 const std::string& key);
    // Takes text, which the journal of a Penwick that no longer runs kept, as the tab's changed text,
    // naming identity's file; loader, given, holds it for the editor already. savedText: the text on
    // disk, where undo stops. keepCaret: the tab is the session's, whose caret stays where that line is.
    void TakeRecovered(std::shared_ptr<EditDocument> text, InkwellLoader* loader, const OrphanJournal& orphan,
                       const TabIdentity& identity, std::optional<std::string> savedText, bool keepCaret);

    // The view's edits are synced into the text; savedText: the view shows the text as last saved again
    // (undo or redo came back to it), so nothing is left to save or recover.
    void TakeEdits(TabView& view, bool savedText);
    // Hands the view's edits not yet synced to the journal (starting it at the first change), then syncs
    // them into the text.
    void SyncText(TabView& view);
    // The tab was changed some other way than by typing (a recovered text).
    void MarkChanged();
    // The text is in the file as it was when editsSaved edits had been synced into it (TabView::
    // EditsSynced): the tab is unchanged, its journal goes, and its undo stops at this text. Edited while
    // it was written, the tab stays changed.
    void MarkSaved(uint64_t editsSaved);
    // The changes are let go (No to "save changes?", a tab closed, Exit): the tab is unchanged, its
    // journal goes, and what the status bar said of a recovery.
    void Discard();
    // Writes the text through the tab's link, asking where when it names no file yet. The tab is marked
    // saved only once the write worked; a failure is raised, a No or Cancel answers false. Every save
    // goes this way: the menu's, Save All, the question on closing a tab and on Exit.
    bool Save();
    // Asks where to save under a new name, then saves there; Cancel, or a save that failed, leaves the
    // tab naming its own file. Answers whether it was written.
    bool SaveAs(const std::string& filter);

    void KeepPlace(const ViewPlace& place, bool errorsPaneOpen);
    void SetErrorReport(std::shared_ptr<ErrorPaneReport> report) { mErrorReport = std::move(report); }
    void SetSyntaxErrors(std::vector<ErrorRow> errors) { mSyntaxErrors = std::move(errors); }

    // Looks whether the local file is still as the tab read or last wrote it, and what to do about it.
    DiskWatch::Action LookAtDisk();
    // The user keeps the tab's text over the file as it is on disk now: the next save asks no more.
    void KeepMineOverDisk();
    // What the disk bar and the status bar say of the file, when anything.
    std::string DiskMessage() const;

    // What the journal keeps of the tab besides its text.
    TabIdentity Identity() const;

signals:
    // The tab came to hold changes, or no longer does.
    void Changed(bool changed);
    // The text was written to file; named: under a name chosen now (a tab without a file, Save As).
    void Saved(const FileInfo& file, bool named);
    // What the disk bar says of the tab may differ now (action: what the last look decided).
    void DiskNoticed(DiskWatch::Action action);
    // Saved as another kind of file: the editor shows it anew, without the Errors pane.
    void KindChanged();
    // Something went wrong that the user should know of, though the work went on (the journal).
    void Problem(const QString& said);

private:
    void ReplaceText(std::shared_ptr<EditDocument> text, InkwellLoader* loader);
    JournalBase Base() const;
    void DropJournal();
    void SetChanged(bool changed);
    bool Write(bool named);
    void TakeNewKind();
    void Reconnect(const TabIdentity& identity);

    TabServices mServices;
    std::shared_ptr<FileLink> mFile;
    std::shared_ptr<EditDocument> mText;
    std::shared_ptr<TabJournal> mJournal;
    bool mChanged = false;
    int32_t mNumber = 0;
    ViewPlace mPlace{0, 0, 0, 0};
    bool mErrorsPaneOpen = false;
    std::shared_ptr<ErrorPaneReport> mErrorReport;
    std::vector<ErrorRow> mSyntaxErrors;
    std::string mNotice;
    DiskWatch mDisk;
};
