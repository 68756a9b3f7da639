// The journal of unsaved text: every changed tab hands its edits to the journal as they are synced into
// its text, a save or a discarded change drops the tab's journal, and at start-up the journals that a
// Penwick which no longer runs left behind come back as changed tabs.
#include "app/frmPenwick2.h"
#include "components/base/Failure.h"
#include "components/editor/Inkwell.h"
#include "components/editor/InkwellLoader.h"
#include "components/editor/Tabs.h"
#include "components/journal/JournalBook.h"
#include "components/model/CodeContainers.h"
#include "components/model/TabView.h"
#include "components/session/TextPlace.h"
#include "components/text/TextSizeLimit.h"
#include "documents/TabIdentity.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QDebug>

void frmPenwick2::OpenJournal() {
    if (mEnvironment.journalFolder.isEmpty()) return;
    try {
        // The writer's thread reports a problem; the window says it once it is back in its event loop.
        auto tell = [this](const std::string& why) {
            QMetaObject::invokeMethod(
                this,
                [this, why] {
                    SetStatusText(QStringLiteral("Unsaved text cannot be kept safe: ") +
                                  QString::fromStdString(why));
                },
                Qt::QueuedConnection);
        };
        mJournal = std::make_unique<JournalBook>(mEnvironment.journalFolder.toStdString(), tell);
    } catch (const std::exception& failure) {
        // Editing goes on without it; the user learns why.
        mJournalProblem =
            QStringLiteral("Unsaved text cannot be kept safe: ") + QString::fromUtf8(failure.what());
        qWarning().noquote() << mJournalProblem;
    }
}

TabIdentity frmPenwick2::IdentityOf(const TabRecord& r) const {
    TabIdentity identity;
    identity.file = r.File->GetFileInfo();
    identity.encoding = r.Document->Content().Encoding();
    identity.kind = r.Document->Content().Kind();
    if (identity.file.NamesFile()) identity.stamp = r.File->KnownStamp(identity.file);
    return identity;
}

JournalBase frmPenwick2::BaseOf(const TabRecord& r) const {
    // An unchanged tab holds what its local file held when it was read or written: the journal copies the
    // file off the window's thread instead of the text being copied here (100 MB would hold up a key).
    const FileInfo& info = r.File->GetFileInfo();
    const TextBlock& content = r.Document->Content();
    if (r.Modified == No && info.NamesFile() && !info.IsRemote())
        if (const std::optional<FileLink::Stamp> stamp = r.File->KnownStamp(info))
            return JournalBase::OfFile(info.FullPath(), static_cast<int64_t>(stamp->size), stamp->modified,
                                       content.Encoding());
    return JournalBase::OfText(content.Text());
}

void frmPenwick2::SyncTabText(TabRecord& r, TabView& view) {
    if (mJournal && view.PendingEdits() > 0) {
        try {
            // The base is the text before these edits, which the tab's block still holds.
            if (!r.Journal) r.Journal = mJournal->Begin(IdentityOf(r).ToJournal(), BaseOf(r));
            TabJournal& journal = *r.Journal;
            view.ForEachPendingEdit(
                [&](size_t position, const std::string& text) { journal.Insert(position, text); },
                [&](size_t position, size_t length) { journal.Erase(position, length); });
        } catch (const std::exception& failure) {
            SetStatusText(QStringLiteral("Unsaved text cannot be kept safe: ") +
                          QString::fromUtf8(failure.what()));
        }
    }
    view.SyncText(r.Document->Content());
    if (r.Journal && r.Journal->NeedsRebase())
        r.Journal->Rebase(JournalBase::OfText(r.Document->Content().Text()));
}

void frmPenwick2::JournalViewPlace(TabRecord& r) {
    if (!r.Journal) return;
    JournalPlace place;
    place.firstLine = r.ViewState[0];
    place.caret = r.ViewState[1];
    place.anchor = r.ViewState[2];
    place.xOffset = r.ViewState[3];
    r.Journal->SetPlace(place);
}

void frmPenwick2::ForgetJournal(TabRecord& r) {
    if (r.Journal) r.Journal->Drop();
    r.Journal.reset();
    r.Notice.clear();
}

int frmPenwick2::RecoverJournals() {
    if (!mJournal) return 0;
    // Opening the session's files shows progress windows, in whose event loop this may be called.
    if (mRestoringSession) {
        mRecoveryWaiting = true;
        return 0;
    }
    const int32_t shownBefore = mCurrentTab;
    const int32_t tabsBefore = mTabCount;
    int recovered = 0;
    int setAside = 0;
    for (const OrphanJournal& orphan : mJournal->FindOrphans()) {
        std::string why;
        if (orphan.hasBase && RecoverTab(orphan, recovered == 0, why)) {
            ++recovered;
            continue;
        }
        // Not lost: kept where the user can look, out of the way of the next start.
        mJournal->SetAside(orphan);
        ++setAside;
        if (!why.empty()) qWarning().noquote() << QString::fromStdString(why);
    }
    // Text that went into tabs the session opened leaves the session's current tab current.
    if (recovered > 0 && mTabCount == tabsBefore && shownBefore > 0) SwitchToTab(shownBefore);
    QStringList said;
    if (recovered > 0)
        said << (recovered == 1 ? QStringLiteral("Recovered 1 tab with unsaved text.")
                                : QStringLiteral("Recovered %1 tabs with unsaved text.").arg(recovered));
    if (setAside > 0)
        said << QStringLiteral("%1 journal(s) of unsaved text could not be read; they are kept in %2.")
                    .arg(setAside)
                    .arg(mEnvironment.journalFolder + QStringLiteral("/unreadable"));
    if (mCurrentTab > 0 && !Tab(mCurrentTab).Notice.empty())
        said << QString::fromStdString(Tab(mCurrentTab).Notice);
    if (!said.isEmpty()) SetStatusText(said.join(QLatin1Char(' ')));
    return recovered;
}

bool frmPenwick2::RecoverTab(const OrphanJournal& orphan, bool first, std::string& why) {
    const TabIdentity identity = TabIdentity::FromJournal(orphan.identity);
    // A file the last session opened again takes its recovered text: it is not opened twice.
    const int32_t open = identity.file.NamesFile() ? TabOfFile(identity.file) : 0;
    const bool merge = open > 0 && Tab(open).Modified == No;
    // The empty tab Penwick starts with takes the first recovered text.
    const bool reuse = !merge && first && mTabCount == 1 && Tab(1).Modified == No &&
                       !Tab(1).File->GetFileInfo().NamesFile() && Tab(1).Document->Content().Size() == 0;
    std::shared_ptr<EditDocument> fresh;
    AttachDocument(fresh, identity.file.Extension(), identity.file.FilePath());
    EditDocument& d = *fresh;
    bool restored = false;
    std::optional<std::string> savedText;
    const QString name =
        QString::fromStdString(identity.file.NamesFile() ? identity.file.FileName() : "untitled");
    try {
        mPlatform.RunWork(this, QStringLiteral("Recovering the unsaved text of ") + name,
                          [&](const TransferProgress&) {
                              restored = JournalBook::Restore(orphan, d.Content(), why);
                              if (restored) savedText = SavedTextOf(identity, d.Content().Size());
                          });
    } catch (const std::exception& failure) {
        why = failure.what();
    }
    // Only an altered journal holds more than a tab does: the editor refuses edits past it.
    if (restored && d.Content().Size() > TextSizeLimit::kLargest) {
        why = TextSizeLimit::TooLarge(name.toStdString(), d.Content().Size(), true);
        restored = false;
    }
    if (!restored) {
        mCodeContainers->RemoveDocument(d.Index());
        return false;
    }
    d.Content().SetKind(identity.kind.empty() ? identity.file.Extension() : identity.kind);
    // A large text goes into the editor's buffer off the window's thread, as an opened file does.
    std::unique_ptr<InkwellLoader> loader = mInkwell->NewLoader(d.Content().Size());
    if (loader) {
        try {
            mPlatform.RunWork(this, QStringLiteral("Showing ") + name,
                              [&](const TransferProgress& progress) { loader->Fill(d.Content(), progress); });
        } catch (const std::exception&) {
            loader.reset();  // shown when the tab is, the slower way
        }
    }
    std::optional<LinePlace> sessionCaret;
    int32_t sessionTop = 0;
    if (merge) {
        SwitchToTab(open);
        sessionCaret = PlaceOf(Tab(open).Document->Content(), static_cast<size_t>(Tab(open).ViewState[1]));
        sessionTop = Tab(open).ViewState[0];
    } else if (!reuse) {
        AddTab();
    }
    TabRecord& r = Tab(mCurrentTab);
    r.File->SetFileInfo(identity.file);
    if (r.Document) mCodeContainers->RemoveDocument(r.Document->Index());
    r.Document = fresh;
    d.Rebuild();
    d.View()->Bind(&d.Content(), 0, "");
    if (loader) mInkwell->AdoptLoaded(*loader, *d.View());
    r.ViewState = {orphan.place.firstLine, orphan.place.caret, orphan.place.anchor, orphan.place.xOffset};
    // The session's caret, where the recovered text still has its line.
    if (sessionCaret)
        if (const std::optional<size_t> at = PositionOf(d.Content(), *sessionCaret))
            r.ViewState = {sessionTop, static_cast<int32_t>(*at), static_cast<int32_t>(*at), 0};
    r.Modified = Yes;
    r.Journal = mJournal->Adopt(orphan);
    ReconnectRecovered(r, identity);
    // Undo goes back as far as the text on disk, and no further; a file changed since, or one that was
    // not checked, gives no such text, and only a save makes the tab unchanged.
    if (!r.Notice.empty()) savedText.reset();
    d.View()->MarkUnsaved(std::move(savedText));
    SwitchToTab(mCurrentTab);
    mTabsStrip->SetTabModified(mCurrentTab, true);
    mTabsStrip->Refresh();
    return true;
}

std::optional<std::string> frmPenwick2::SavedTextOf(const TabIdentity& identity, size_t recoveredSize) {
    // Beyond this, comparing the texts and keeping both versions in the undo history costs too much.
    constexpr size_t kLargestCompared = 16u << 20;
    const FileInfo& info = identity.file;
    if (!info.NamesFile()) return std::string();  // a new tab starts empty
    if (info.IsRemote() || recoveredSize > kLargestCompared) return std::nullopt;
    const std::optional<FileLink::Stamp> stamp = FileLink::LocalStamp(info.FullPath());
    if (!stamp || stamp->size > kLargestCompared) return std::nullopt;
    TextBlock disk;
    if (!disk.LoadFromFile(info.FullPath()) || !(disk.Encoding() == identity.encoding)) return std::nullopt;
    return disk.Text();
}

void frmPenwick2::ReconnectRecovered(TabRecord& r, const TabIdentity& identity) {
    const FileInfo& info = identity.file;
    if (!info.NamesFile()) return;
    if (identity.stamp) r.File->RememberStamp(info, *identity.stamp);
    const std::string name = info.FileName();
    try {
        // A server tab connects quietly with what the keychain knows; otherwise its next save asks.
        if (info.IsRemote() && !r.File->ConnectTo(info.Server())) {
            r.Notice = "Recovered " + name + " is not connected to " + info.Server().Display() +
                       "; saving it will ask how to connect.";
            return;
        }
        if (r.File->ChangedElsewhere(info))
            r.Notice = "Recovered " + name + " has changed " +
                       (info.IsRemote() ? "on the server" : "on disk") +
                       " since; your recovered text is kept and nothing is written until you save.";
    } catch (const std::exception& failure) {
        r.Notice = "Recovered " + name + " could not be checked: " + failure.what();
    }
}
