/*
 * Keeps a text block in step with an editor buffer by queueing the buffer's edits and replaying
 * them on the bound block in SyncText. Bind and Release empty the queue without replaying it, so
 * edits meant to last must be synced first. Whenever the queue is emptied, the synced count
 * catches up with the recorded one.
 */
#include "components/model/TabView.h"

#include "components/model/TextMode.h"
#include "components/text/TextBlock.h"

void TabView::Bind(TextBlock* block, int32_t, const std::string&) {
    mBlock = block;
    mNeedsLoad = true;
    mEdits.clear();
    mEditsSynced = mEditsRecorded;
    mSavePointIsSaved = true;  // the load sets the save point at the bound text
    mSavePointPending = false;
    mSavedText.reset();
}

void TabView::SyncText(TextBlock& block) {
    if (mBlock) {
        // Each position counts in the text left by the edits before it, so the order must hold.
        for (const Edit& e : mEdits) {
            if (e.eraseLength > 0)
                mBlock->Erase(e.position, e.eraseLength);
            else
                mBlock->Insert(e.position, e.text);
        }
    }
    mEdits.clear();
    mEditsSynced = mEditsRecorded;
    if (mBlock && &block != mBlock) {
        // The other block takes the text but keeps its own encoding.
        const TextEncoding encoding = block.Encoding();
        block.SetText(mBlock->Text());
        block.SetEncoding(encoding);
    }
}

void TabView::Release() {
    if (mBuffer && mReleaseBuffer) mReleaseBuffer(mBuffer);
    mBuffer = nullptr;
    mReleaseBuffer = nullptr;
    mShown = false;
    mNeedsLoad = true;
    mEdits.clear();
    mEditsSynced = mEditsRecorded;
}

int32_t TabView::ViewColor() const {
    if (!mRules) return -1;
    return mRules->For(KindForExtension(mKind), "tab").background;
}

void TabView::SetEditorBuffer(void* buffer, std::function<void(void*)> release) {
    if (mBuffer && mReleaseBuffer && mBuffer != buffer) mReleaseBuffer(mBuffer);
    mBuffer = buffer;
    mReleaseBuffer = std::move(release);
}

void TabView::RecordInsert(size_t position, std::string text) {
    mEdits.push_back({position, 0, std::move(text)});
    ++mEditsRecorded;
}

void TabView::RecordErase(size_t position, size_t length) {
    // A zero length would be replayed as an insert.
    if (length == 0) return;
    mEdits.push_back({position, length, {}});
    ++mEditsRecorded;
}
