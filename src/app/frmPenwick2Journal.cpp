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

int frmPenwick2::RecoverJournals() {
    if (!mJournal) return 0;
    // Opening the session's files shows progress windows, in whose event loop this may be called.
    if (mRestoringSession) {
        mRecoveryWaiting = true;
        return 0;
    }
    const int32_t shownBefore = CurrentTab();
    const int32_t tabsBefore = TabCount();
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
    if (recovered > 0 && TabCount() == tabsBefore && shownBefore > 0) SwitchToTab(shownBefore);
    QStringList said;
    if (recovered > 0)
        said << (recovered == 1 ? QStringLiteral("Recovered 1 tab with unsaved text.")
                                : QStringLiteral("Recovered %1 tabs with unsaved text.").arg(recovered));
    if (setAside > 0)
        said << QStringLiteral("%1 journal(s) of unsaved text could not be read; they are kept in %2.")
                    .arg(setAside)
                    .arg(mEnvironment.journalFolder + QStringLiteral("/unreadable"));
    if (CurrentTab() > 0 && !mTabs->Document(CurrentTab()).Notice().empty())
        said << QString::fromStdString(mTabs->Document(CurrentTab()).Notice());
    if (!said.isEmpty()) SetStatusText(said.join(QLatin1Char(' ')));
    return recovered;
}

bool frmPenwick2::RecoverTab(const OrphanJournal& orphan, bool first, std::string& why) {
    const TabIdentity identity = TabIdentity::FromJournal(orphan.identity);
    // A file the last session opened again takes its recovered text: it is not opened twice.
    const int32_t open = identity.file.NamesFile() ? mTabs->TabOfFile(identity.file) : 0;
    const bool merge = open > 0 && !mTabs->Document(open).IsChanged();
    // The empty tab Penwick starts with takes the first recovered text.
    const bool reuse = !merge && first && TabCount() == 1 && !mTabs->Document(1).IsChanged() &&
                       !mTabs->Document(1).Info().NamesFile() &&
                       mTabs->Document(1).Text()->Content().Size() == 0;
    std::shared_ptr<EditDocument> fresh = mTabs->NewText(identity.file.Extension(), identity.file.FilePath());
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
    if (merge)
        SwitchToTab(open);
    else if (!reuse)
        AddTab();
    TabDocument& document = mTabs->Document(CurrentTab());
    document.TakeRecovered(fresh, loader.get(), orphan, identity, std::move(savedText), merge);
    SwitchToTab(CurrentTab());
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
