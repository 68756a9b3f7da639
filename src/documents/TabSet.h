#pragma once
// The tabs of a window, in the strip's order, and which one is current: adding, taking away, finding the
// tab of a file, and the "save changes?" questions before changed tabs go. The window keeps the strip and
// the editor and follows the set's signals to show what it holds.
#include "documents/DiskWatch.h"
#include "documents/TabDocument.h"
#include "documents/TabServices.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

class TabSet : public QObject {
    Q_OBJECT
public:
    explicit TabSet(const TabServices& services);
    ~TabSet() override;

    int32_t Count() const { return static_cast<int32_t>(mDocuments.size()); }
    // The current tab's number, from 1; 0 when no tab is open.
    int32_t Current() const { return mCurrent; }
    // Tab n's document, n from 1.
    TabDocument& Document(int32_t n) const;
    // The number of the tab that holds document, or of the tab whose text is text; 0 for none.
    int32_t NumberOf(const TabDocument* document) const;
    int32_t NumberOfText(const EditDocument* text) const;
    // The tab that has file open already (see SameFile), or 0: every way of opening asks it first.
    int32_t TabOfFile(const FileInfo& file) const;
    // Whether tab n is the empty, unchanged tab without a file that Penwick starts with.
    bool IsBlank(int32_t n) const;

    // A new text for a tab (see TabDocument::NewText).
    std::shared_ptr<EditDocument> NewText(const std::string& kind, const std::string& key) const {
        return TabDocument::NewText(mServices, kind, key);
    }
    // A new last tab, empty and unchanged; it is not current yet.
    TabDocument& Add();
    // The tab the window shows; 0 for none.
    void SetCurrent(int32_t n);
    // Takes tab n away without asking, its journal with it; the tabs after it move down one place. The
    // current tab stays current, or the tab that took its place, or the new last one.
    void Remove(int32_t n);
    // Takes every tab away, keeping their journals on disk for the next start.
    void Clear();

    // Asks whether to save tab n's changes, with the tab shown and named: Yes, No and Cancel. Answers
    // whether its text may be dropped: saved, or No. Cancel, or a save that failed, keeps it, and the tab
    // shown before is shown again.
    bool MayDropChanges(int32_t n);
    // Asks about every changed tab, the last first, before anything goes; false when the user cancelled
    // one of the questions (or a save failed), and every tab stays.
    bool AskToSaveChanged();
    // What the save question says of tab n.
    QString SaveQuestion(int32_t n) const;

signals:
    // The questions show the tab they ask about.
    void ShowWanted(int32_t n);
    // The signals of tab n's document, with its number.
    void DocumentChanged(int32_t n, bool changed);
    void DocumentSaved(int32_t n, const FileInfo& file, bool named);
    void DocumentDiskNoticed(int32_t n, DiskWatch::Action action);
    void DocumentKindChanged(int32_t n);
    void Problem(const QString& said);

private:
    void Renumber();

    TabServices mServices;
    std::vector<std::unique_ptr<TabDocument>> mDocuments;
    int32_t mCurrent = 0;
};
