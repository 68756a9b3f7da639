#include "documents/TabSet.h"

#include "components/base/Failure.h"
#include "documents/SameFile.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QSignalBlocker>

TabSet::TabSet(const TabServices& services) : mServices(services) {}

TabSet::~TabSet() = default;

TabDocument& TabSet::Document(int32_t n) const {
    return *mDocuments.at(static_cast<size_t>(n - 1));
}

int32_t TabSet::NumberOf(const TabDocument* document) const {
    for (size_t i = 0; i < mDocuments.size(); ++i)
        if (mDocuments[i].get() == document) return static_cast<int32_t>(i + 1);
    return 0;
}

int32_t TabSet::NumberOfText(const EditDocument* text) const {
    for (size_t i = 0; text && i < mDocuments.size(); ++i)
        if (mDocuments[i]->Text().get() == text) return static_cast<int32_t>(i + 1);
    return 0;
}

int32_t TabSet::TabOfFile(const FileInfo& file) const {
    for (size_t i = 0; i < mDocuments.size(); ++i)
        if (SameFile(mDocuments[i]->Info(), file)) return static_cast<int32_t>(i + 1);
    return 0;
}

bool TabSet::IsBlank(int32_t n) const {
    return n >= 1 && n <= Count() && Document(n).IsBlank();
}

TabDocument& TabSet::Add() {
    mDocuments.push_back(std::make_unique<TabDocument>(mServices));
    TabDocument* document = mDocuments.back().get();
    document->SetNumber(Count());
    connect(document, &TabDocument::Changed, this,
            [this, document](bool changed) { emit DocumentChanged(NumberOf(document), changed); });
    connect(document, &TabDocument::Saved, this, [this, document](const FileInfo& file, bool named) {
        emit DocumentSaved(NumberOf(document), file, named);
    });
    connect(document, &TabDocument::DiskNoticed, this, [this, document](DiskWatch::Action action) {
        emit DocumentDiskNoticed(NumberOf(document), action);
    });
    connect(document, &TabDocument::KindChanged, this,
            [this, document] { emit DocumentKindChanged(NumberOf(document)); });
    connect(document, &TabDocument::Problem, this, &TabSet::Problem);
    return *document;
}

void TabSet::SetCurrent(int32_t n) {
    mCurrent = n > Count() ? Count() : n;
}

void TabSet::Remove(int32_t n) {
    if (n < 1 || n > Count()) return;
    {
        // Saved, or its changes let go: its journal goes. A tab on its way out marks nothing on the strip,
        // which may have taken its button away already.
        const QSignalBlocker quiet(Document(n));
        Document(n).Discard();
    }
    mDocuments.erase(mDocuments.begin() + (n - 1));
    Renumber();
    if (Count() < mCurrent)
        mCurrent = Count();
    else if (n < mCurrent)
        --mCurrent;
}

void TabSet::Clear() {
    mDocuments.clear();
    mCurrent = 0;
}

void TabSet::Renumber() {
    for (size_t i = 0; i < mDocuments.size(); ++i)
        mDocuments[i]->SetNumber(static_cast<int32_t>(i + 1));
}

QString TabSet::SaveQuestion(int32_t n) const {
    const FileInfo& info = Document(n).Info();
    if (!info.NamesFile())
        return QStringLiteral(
                   "Would you like to save your changes?\n\nuntitled (tab %1), which has no file yet")
            .arg(n);
    return QStringLiteral("Would you like to save your changes?\n\n%1\n%2")
        .arg(QString::fromStdString(info.FileName()),
             QString::fromStdString(info.IsRemote() ? info.RemotePath() : info.FullPath()));
}

bool TabSet::MayDropChanges(int32_t n) {
    // The user sees the text the question is about; Cancel puts back the tab that was shown.
    const int32_t shownBefore = mCurrent;
    if (n != mCurrent) emit ShowWanted(n);
    Platform& platform = *mServices.platform;
    const MsgAnswer answer = platform.MsgBox(mServices.window, SaveQuestion(n), MsgButtons::YesNoCancel,
                                             MsgIcon::None, QStringLiteral("Save?"));
    if (answer == MsgAnswer::No) return true;  // the changes are discarded
    bool saved = false;
    if (answer == MsgAnswer::Yes) {
        WaitPointer wait(platform, mServices.window);
        try {
            // The one way every save goes: File > Recent, the syntax check and the new kind follow it.
            saved = Document(n).Save();
        } catch (const Cancelled&) {
            // the user stopped the save: the tab stays, changed, and nothing more is said
        } catch (const std::exception& failure) {
            platform.ShowFailure(mServices.window, QString::fromStdString(failure.what()));
        }
    }
    if (!saved && shownBefore != mCurrent && shownBefore >= 1 && shownBefore <= Count())
        emit ShowWanted(shownBefore);
    return saved;
}

bool TabSet::AskToSaveChanged() {
    // Every answer is had before anything closes, so Cancel at the last question leaves every tab.
    for (int32_t n = Count(); n >= 1; --n)
        if (Document(n).IsChanged() && !MayDropChanges(n)) return false;
    return true;
}
