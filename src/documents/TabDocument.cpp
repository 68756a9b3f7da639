#include "documents/TabDocument.h"

#include "components/base/Failure.h"
#include "components/editor/InkwellLoader.h"
#include "components/editor/StyleSheet.h"
#include "components/filelink/FileInfoGuard.h"
#include "components/journal/JournalBook.h"
#include "components/model/CodeContainers.h"
#include "components/model/TabView.h"
#include "components/session/TextPlace.h"
#include "components/text/AsciiCase.h"
#include "components/text/TextSizeLimit.h"
#include "documents/DocumentEditor.h"
#include "documents/TabIdentity.h"

#include <filesystem>

namespace {
// The size of a local file, to prepare the editor for it; 0 for a server file or one not there.
uint64_t LocalFileSize(const FileInfo& info) {
    std::error_code error;
    const uintmax_t size = info.IsRemote() ? 0 : std::filesystem::file_size(info.FilePath(), error);
    return error ? 0 : size;
}
}  // namespace

TabDocument::TabDocument(const TabServices& services) : mServices(services), mFile(services.newLink()) {
    mText = NewText(mServices, "txt", "");
    EditDocument& text = *mText;
    text.Content().SetKind("txt");
    text.Rebuild();
    text.Content().Reset(0);
    text.View()->Bind(&text.Content(), 0, "");
}

TabDocument::~TabDocument() = default;

std::string TabDocument::Name() const {
    const FileInfo& info = Info();
    return info.NamesFile() ? info.FileName() : "untitled (tab " + std::to_string(mNumber) + ")";
}

bool TabDocument::IsBlank() const {
    return !mChanged && !Info().NamesFile() && mText->Content().Size() == 0 && !mJournal;
}

void TabDocument::UseLink(std::shared_ptr<FileLink> link) {
    mFile = std::move(link);
}

std::shared_ptr<EditDocument> TabDocument::NewText(const TabServices& services, const std::string& kind,
                                                   const std::string& key) {
    CodeContainers& containers = *services.containers;
    std::shared_ptr<EditDocument> text = containers.NewDocument(kind);
    text->SetBaseDocument(containers.BaseDocument().get());
    text->Content().SetTextMode(services.styles->FileTextMode(key));
    text->SetBaseTextMode(containers.BaseDocument()->Content().TextMode());
    return text;
}

void TabDocument::ReplaceText(std::shared_ptr<EditDocument> text, InkwellLoader* loader) {
    if (mText) mServices.containers->RemoveDocument(mText->Index());
    mText = std::move(text);
    EditDocument& d = *mText;
    d.Rebuild();
    d.View()->Bind(&d.Content(), 0, "");
    if (loader) mServices.editor->AdoptLoaded(*loader, *d.View());
}

TabDocument::Opening TabDocument::Open(const FileInfo& before, bool reloading) {
    FileLink& link = *mFile;
    const FileInfo info = link.GetFileInfo();
    Opening opening;
    std::shared_ptr<EditDocument> fresh = NewText(mServices, info.Extension(), info.FilePath());
    EditDocument& d = *fresh;
    // The text was not taken: nothing of it stays among the editor's documents.
    auto refuse = [&](const FileInfo& named, std::string failure) {
        mServices.containers->RemoveDocument(d.Index());
        link.SetFileInfo(named);
        opening.failure = std::move(failure);
        return opening;
    };
    // A large file goes into the editor's buffer off the window's thread too, in the same progress
    // window: finding the line ends of 100 MB would otherwise hold up the window.
    const std::unique_ptr<InkwellLoader> loader = mServices.editor->NewLoader(LocalFileSize(info));
    FileLink::AfterRead fill;
    if (loader) fill = [&](const TransferProgress& progress) { loader->Fill(d.Content(), progress); };
    std::string unreadable;
    try {
        opening.read = link.ReadFile(info, d.Content(), fill);
        // Not there: the tab opens empty and named, and its first save makes the file.
        if (!opening.read && link.LastOperationFailed()) unreadable = d.Content().LastError();
    } catch (const Cancelled&) {
        // The user stopped the read: the tab keeps the text and the file it had, and nothing is said.
        return refuse(before, {});
    } catch (const TextTooLarge& refusal) {
        // Refused before its text reached the editor: the tab keeps the text and the file it had.
        return refuse(before, refusal.what());
    } catch (const std::exception& failure) {
        unreadable = failure.what();
    }
    if (reloading && (!opening.read || !unreadable.empty()))
        // The tab keeps the text it shows, and goes on naming its file.
        return refuse(info, "Could not reload " + info.FileName() + ": " +
                                (unreadable.empty() ? std::string("it is no longer there.") : unreadable));
    // The file is there but was not read: nothing of it becomes the tab's text, and the tab keeps naming
    // what it named, so that no save writes that text over the file.
    if (!unreadable.empty()) return refuse(before, unreadable);
    ReplaceText(std::move(fresh), loader.get());
    mErrorReport.reset();  // the errors listed were the previous file's
    mSyntaxErrors.clear();
    mDisk.Settled();  // the tab holds the file as it is now
    if (mText->Attachment()) mText->Attachment()->Notify("");
    DropJournal();  // the tab holds the file's text now
    SetChanged(false);
    opening.opened = true;
    return opening;
}

void TabDocument::TakeRecovered(std::shared_ptr<EditDocument> text, InkwellLoader* loader,
                                const OrphanJournal& orphan, const TabIdentity& identity,
                                std::optional<std::string> savedText, bool keepCaret) {
    // The session's caret, where the recovered text still has its line.
    std::optional<LinePlace> sessionCaret;
    const int32_t sessionTop = mPlace[0];
    if (keepCaret) sessionCaret = PlaceOf(mText->Content(), static_cast<size_t>(mPlace[1]));
    mFile->SetFileInfo(identity.file);
    ReplaceText(std::move(text), loader);
    EditDocument& d = *mText;
    mPlace = {orphan.place.firstLine, orphan.place.caret, orphan.place.anchor, orphan.place.xOffset};
    if (sessionCaret)
        if (const std::optional<size_t> at = PositionOf(d.Content(), *sessionCaret))
            mPlace = {sessionTop, static_cast<int32_t>(*at), static_cast<int32_t>(*at), 0};
    mJournal = mServices.journal->Adopt(orphan);
    Reconnect(identity);
    // Undo goes back as far as the text on disk, and no further; a file changed since, or one that was
    // not checked, gives no such text, and only a save makes the tab unchanged.
    if (!mNotice.empty()) savedText.reset();
    d.View()->MarkUnsaved(std::move(savedText));
    SetChanged(true);
}

void TabDocument::Reconnect(const TabIdentity& identity) {
    const FileInfo& info = identity.file;
    if (!info.NamesFile()) return;
    if (identity.stamp) mFile->RememberStamp(info, *identity.stamp);
    const std::string name = info.FileName();
    try {
        // A server tab connects quietly with what the keychain knows; otherwise its next save asks.
        if (info.IsRemote() && !mFile->ConnectTo(info.Server())) {
            mNotice = "Recovered " + name + " is not connected to " + info.Server().Display() +
                      "; saving it will ask how to connect.";
            return;
        }
        if (mFile->ChangedElsewhere(info))
            mNotice = "Recovered " + name + " has changed " +
                      (info.IsRemote() ? "on the server" : "on disk") +
                      " since; your recovered text is kept and nothing is written until you save.";
    } catch (const std::exception& failure) {
        mNotice = "Recovered " + name + " could not be checked: " + failure.what();
    }
}

TabIdentity TabDocument::Identity() const {
    TabIdentity identity;
    identity.file = Info();
    identity.encoding = mText->Content().Encoding();
    identity.kind = mText->Content().Kind();
    if (identity.file.NamesFile()) identity.stamp = mFile->KnownStamp(identity.file);
    return identity;
}

JournalBase TabDocument::Base() const {
    // An unchanged tab holds what its local file held when it was read or written: the journal copies the
    // file off the window's thread instead of the text being copied here (100 MB would hold up a key).
    const FileInfo& info = Info();
    const TextBlock& content = mText->Content();
    if (!mChanged && info.NamesFile() && !info.IsRemote())
        if (const std::optional<FileLink::Stamp> stamp = mFile->KnownStamp(info))
            return JournalBase::OfFile(info.FullPath(), static_cast<int64_t>(stamp->size), stamp->modified,
                                       content.Encoding());
    return JournalBase::OfText(content.Text());
}

void TabDocument::SyncText(TabView& view) {
    if (mServices.journal && view.PendingEdits() > 0) {
        try {
            // The base is the text before these edits, which the tab's block still holds.
            if (!mJournal) mJournal = mServices.journal->Begin(Identity().ToJournal(), Base());
            TabJournal& journal = *mJournal;
            view.ForEachPendingEdit(
                [&](size_t position, const std::string& text) { journal.Insert(position, text); },
                [&](size_t position, size_t length) { journal.Erase(position, length); });
        } catch (const std::exception& failure) {
            emit Problem(QStringLiteral("Unsaved text cannot be kept safe: ") +
                         QString::fromUtf8(failure.what()));
        }
    }
    view.SyncText(mText->Content());
    if (mJournal && mJournal->NeedsRebase()) mJournal->Rebase(JournalBase::OfText(mText->Content().Text()));
}

void TabDocument::TakeEdits(TabView& view, bool savedText) {
    if (savedText) {
        // Undo or redo came back to the saved text: nothing is left to save or to recover.
        view.SyncText(mText->Content());
        DropJournal();
        SetChanged(false);
        return;
    }
    SyncText(view);
    SetChanged(true);
}

void TabDocument::MarkChanged() {
    SetChanged(true);
}

void TabDocument::SetChanged(bool changed) {
    mChanged = changed;
    emit Changed(changed);
}

void TabDocument::KeepPlace(const ViewPlace& place, bool errorsPaneOpen) {
    mPlace = place;
    mErrorsPaneOpen = errorsPaneOpen;
    if (!mJournal) return;
    // The journal keeps where the user is typing.
    JournalPlace journalPlace;
    journalPlace.firstLine = place[0];
    journalPlace.caret = place[1];
    journalPlace.anchor = place[2];
    journalPlace.xOffset = place[3];
    mJournal->SetPlace(journalPlace);
}

void TabDocument::DropJournal() {
    if (mJournal) mJournal->Drop();
    mJournal.reset();
    mNotice.clear();  // what it said of a recovery is over
}

void TabDocument::Discard() {
    DropJournal();
    SetChanged(false);
}

void TabDocument::MarkSaved(uint64_t editsSaved) {
    mDisk.Settled();  // the file holds what the tab wrote
    emit DiskNoticed(DiskWatch::Action::HideBar);
    // The save point goes where the written text is, so that undo stops there and coming back to it by
    // undo or redo leaves the tab unchanged. Edited while it was written, the tab stays changed.
    if (!mServices.editor->MoveSavePoint(*mText->View(), editsSaved)) return;
    DropJournal();
    SetChanged(false);
}

bool TabDocument::Save() {
    return Write(false);
}

bool TabDocument::Write(bool named) {
    FileLink& link = *mFile;
    EditDocument& d = *mText;
    const std::string pathBefore = link.GetFileInfo().FullPath();
    mServices.editor->AnnounceEdits();  // edits not yet announced belong to the text being saved
    // A file changed on disk shows its bar now, while the save asks whether to write over it.
    if (const DiskWatch::Action action = LookAtDisk(); action != DiskWatch::Action::Reload)
        emit DiskNoticed(action);
    // The view replays its edits on the block it is bound to, so syncing leaves the block holding exactly
    // the view's text; emptying the block first would lose the text the edits apply to.
    if (mChanged) SyncText(*d.View());
    const uint64_t editsSaved = d.View()->EditsSynced();
    link.NameInQuestions(Name());
    // Marked saved only when the write worked: a failure raised here leaves the tab changed.
    if (!link.SaveFile(link.GetFileInfo(), d.Content())) return false;
    const FileInfo info = link.GetFileInfo();
    if (!SameIgnoringCase(d.Content().Kind(), info.Extension())) TakeNewKind();
    MarkSaved(editsSaved);
    emit Saved(info, named || info.FullPath() != pathBefore);  // a tab without a file asked where
    return true;
}

void TabDocument::TakeNewKind() {
    // Saved under a new extension: the editor treats the text as the new kind of file.
    EditDocument& d = *mText;
    const FileInfo& info = Info();
    CodeContainers& containers = *mServices.containers;
    d.ClearMarks(-1);
    d.SetBaseDocument(containers.BaseDocument().get());
    d.Content().SetTextMode(mServices.styles->FileTextMode(info.FilePath()));
    d.SetBaseTextMode(containers.BaseDocument()->Content().TextMode());
    d.SetContainer(&containers);
    d.Content().SetKind(info.Extension());
    d.SetKind(info.Extension());
    d.View()->SetKind(d.Kind());
    d.Rebuild();
    mErrorsPaneOpen = false;
    emit KindChanged();
}

bool TabDocument::SaveAs(const std::string& filter) {
    FileLink& link = *mFile;
    FileInfoGuard before(link);
    link.NameInQuestions(Name());
    link.ChooseSaveTarget(filter, 1, before.Before().FileName());
    if (link.GetFileInfo().FileName().empty()) return false;  // cancelled
    // Until the text is written there, the tab names the file that holds it.
    if (!Write(true)) return false;
    before.Keep();
    return true;
}

DiskWatch::Action TabDocument::LookAtDisk() {
    const FileInfo info = Info();
    if (!info.NamesFile() || info.IsRemote()) return DiskWatch::Action::Nothing;
    const std::optional<FileLink::Stamp> known = mFile->KnownStamp(info);
    const std::optional<FileLink::Stamp> now = FileLink::LocalStamp(info.FullPath());
    if (known == now && mDisk.Showing() == DiskWatch::Shown::Nothing) return DiskWatch::Action::Nothing;
    return mDisk.Look(known, now, mChanged);
}

void TabDocument::KeepMineOverDisk() {
    const FileInfo info = Info();
    // The file as it is now becomes the one the tab's text goes over: the next save asks no more.
    if (const std::optional<FileLink::Stamp> now = FileLink::LocalStamp(info.FullPath())) {
        mFile->RememberStamp(info, *now);
        mDisk.Settled();
    } else {
        mDisk.KeepGone();
    }
}

std::string TabDocument::DiskMessage() const {
    const std::string name = Info().FileName();
    switch (mDisk.Showing()) {
    case DiskWatch::Shown::Changed:
        return name + " changed on disk.";
    case DiskWatch::Shown::Gone:
        return name + " was deleted or moved away; saving makes it again.";
    case DiskWatch::Shown::Nothing:
        break;
    }
    return {};
}
