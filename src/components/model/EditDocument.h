#pragma once
// One tab's document: its text (Content), what the editor shows of it (View) and its kind.
#include "components/model/StyleRules.h"
#include "components/model/TabView.h"
#include "components/text/TextBlock.h"

#include <cstdint>
#include <memory>
#include <string>

class CodeContainers;

// An object a document may carry; none by default.
class DocumentAttachment {
public:
    virtual ~DocumentAttachment() = default;
    virtual void Notify(const std::string& message) = 0;
};

class EditDocument {
public:
    EditDocument(CodeContainers* container, const std::string& kind, int16_t index,
                 std::shared_ptr<StyleRules> rules);

    TextBlock& Content() { return mContent; }
    const TextBlock& Content() const { return mContent; }
    std::shared_ptr<TabView> View() const { return mView; }
    void SetView(std::shared_ptr<TabView> view) { mView = std::move(view); }
    void SetBaseDocument(EditDocument* base) { mBase = base; }
    EditDocument* BaseDocument() const { return mBase; }
    void SetBaseTextMode(int32_t mode) { mBaseTextMode = mode; }
    int32_t BaseTextMode() const { return mBaseTextMode; }
    void SetContainer(CodeContainers* container) { mContainer = container; }
    CodeContainers* Container() const { return mContainer; }
    const std::string& Kind() const { return mKind; }
    void SetKind(const std::string& kind) { mKind = kind; }
    int16_t Index() const { return mIndex; }
    DocumentAttachment* Attachment() const { return mAttachment.get(); }
    void SetAttachment(std::unique_ptr<DocumentAttachment> a) { mAttachment = std::move(a); }
    // Drops the marks the editor set on the text (found text, error lines).
    void ClearMarks(int32_t how);
    int ClearMarksCount() const { return mClearMarksCount; }
    // Sets the document up for its kind: the view takes the kind and the editor restyles it.
    void Rebuild();
    std::shared_ptr<StyleRules> Rules() const { return mRules; }

private:
    CodeContainers* mContainer;
    std::string mKind;
    int16_t mIndex;
    std::shared_ptr<StyleRules> mRules;
    TextBlock mContent;
    std::shared_ptr<TabView> mView;
    EditDocument* mBase = nullptr;
    int32_t mBaseTextMode = 0;
    std::unique_ptr<DocumentAttachment> mAttachment;
    int mClearMarksCount = 0;
};
