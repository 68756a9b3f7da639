#pragma once
// What the editor shows of one document: its own editor buffer (made by the Inkwell on first show),
// the edits made there since the last SyncText, and its kind.
#include "components/model/StyleRules.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TextBlock;

class TabView {
public:
    explicit TabView(std::shared_ptr<StyleRules> rules = nullptr) : mRules(std::move(rules)) {}
    ~TabView() { Release(); }
    TabView(const TabView&) = delete;
    TabView& operator=(const TabView&) = delete;

    // The view shows that block's text; the editor buffer is (re)filled when the view is next shown.
    // The block holds the saved text (a file as read, an empty new tab) unless MarkUnsaved follows.
    void Bind(TextBlock* block, int32_t flags = 0, const std::string& unused = {});
    // The bound text is not the saved one (text recovered from the journal). Given the saved text (what
    // the file holds, "" for a tab without one), the buffer's undo history starts there, one step away
    // from the bound text: undo never takes back saved text, and undoing the recovered edits leaves the
    // tab unchanged. Without it, only a save makes the tab unchanged again.
    void MarkUnsaved(std::optional<std::string> savedText = std::nullopt) {
        mSavePointIsSaved = false;
        mSavedText = std::move(savedText);
    }
    // The block receives the view's current text: the edits since the last sync are replayed on the
    // bound block (never a whole copy per keystroke); another block gets a copy.
    void SyncText(TextBlock& block);
    void SetKind(const std::string& kind) { mKind = kind; }
    const std::string& Kind() const { return mKind; }
    void Release();
    bool InUse() const { return mShown; }
    int32_t ViewColor() const;

    // --- for the Inkwell ---
    TextBlock* BoundBlock() const { return mBlock; }
    bool NeedsLoad() const { return mNeedsLoad; }
    void* EditorBuffer() const { return mBuffer; }
    // The Inkwell hands over the buffer it made for this view and how to let it go.
    void SetEditorBuffer(void* buffer, std::function<void(void*)> release);
    void Loaded() {
        mNeedsLoad = false;
        mEdits.clear();
        mEditsSynced = mEditsRecorded;  // the buffer holds the bound text now, nothing is unsynced
    }
    void SetShown(bool shown) { mShown = shown; }
    // The editor buffer's save point: the place in its undo history where its text is the saved one.
    // Reaching it by undo or redo makes the tab unchanged, but only while it stands for the saved text.
    bool SavePointIsSaved() const { return mSavePointIsSaved; }
    // The save point was set at the buffer's text, which is the saved one; or is to be set, when the
    // buffer is next shown (a buffer not shown cannot be edited meanwhile).
    void SavePointSet() {
        mSavePointPending = false;
        mSavePointIsSaved = true;
    }
    void SetSavePointPending() {
        mSavePointPending = true;
        mSavePointIsSaved = true;
    }
    bool TakeSavePointPending() { return std::exchange(mSavePointPending, false); }
    // The saved text MarkUnsaved gave, for the load that follows.
    std::optional<std::string> TakeSavedText() { return std::exchange(mSavedText, std::nullopt); }
    // Counts every edit recorded, so that a save can tell whether the text changed while it wrote.
    uint64_t EditsRecorded() const { return mEditsRecorded; }
    // The count when SyncText last ran: the edits in the text a save writes.
    uint64_t EditsSynced() const { return mEditsSynced; }
    void RecordInsert(size_t position, std::string text);
    void RecordErase(size_t position, size_t length);
    size_t PendingEdits() const { return mEdits.size(); }
    // Calls insert(position, text) or erase(position, length) for each edit not yet synced, in order.
    template <class I, class E> void ForEachPendingEdit(I&& insert, E&& erase) const {
        for (const Edit& e : mEdits) {
            if (e.eraseLength > 0)
                erase(e.position, e.eraseLength);
            else
                insert(e.position, e.text);
        }
    }
    const StyleRules* Rules() const { return mRules.get(); }

private:
    struct Edit {
        size_t position;
        size_t eraseLength;  // 0 for an insert
        std::string text;    // empty for an erase
    };

    std::shared_ptr<StyleRules> mRules;
    std::string mKind = "txt";
    TextBlock* mBlock = nullptr;
    bool mNeedsLoad = true;
    bool mShown = false;
    void* mBuffer = nullptr;
    std::function<void(void*)> mReleaseBuffer;
    std::vector<Edit> mEdits;
    uint64_t mEditsRecorded = 0;
    uint64_t mEditsSynced = 0;
    bool mSavePointIsSaved = true;
    bool mSavePointPending = false;
    std::optional<std::string> mSavedText;
};
