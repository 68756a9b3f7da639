/*
 * Builds a document with its own text and a view on the shared rules; a kind changed by SetKind
 * reaches both only through Rebuild.
 */
#include "components/model/EditDocument.h"

EditDocument::EditDocument(CodeContainers* container, const std::string& kind, int16_t index,
                           std::shared_ptr<StyleRules> rules)
    : mContainer(container), mKind(kind), mIndex(index), mRules(std::move(rules)),
      mView(std::make_shared<TabView>(mRules)) {
    mContent.SetKind(kind);
    mView->SetKind(kind);
}

void EditDocument::ClearMarks(int32_t) {
    ++mClearMarksCount;
}

void EditDocument::Rebuild() {
    mContent.SetKind(mKind);
    if (mView) mView->SetKind(mKind);
}
