#pragma once
// What the editor shows of one document: its own editor buffer (made by the Inkwell on first show),
// the edits made there since the last SyncText, and its kind.
#include "components/editor/StyleRules.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TextBlock;

class TabView {
public:
    explicit TabView(std::shared_ptr<StyleRules> rules = nullptr) : mRules(std::move(rules)) {}
    ~TabView() { Release(); }
    TabView(const TabView&) = delete;
    TabView& operator=(const TabView&) = delete;

    // The view shows that block's text; the editor buffer is (re)filled when the view is next shown.
    void Bind(TextBlock* block, int32_t flags = 0, const std::string& unused = {});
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
    }
    void SetShown(bool shown) { mShown = shown; }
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
};
