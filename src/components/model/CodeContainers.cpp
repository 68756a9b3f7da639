/*
 * Makes documents that share one parser's rules and finds them again by 16-bit index; the map
 * holds weak pointers, so an entry can outlast its document.
 */
#include "components/model/CodeContainers.h"

CodeContainers::CodeContainers() : mBase(std::make_shared<EditDocument>(this, "txt", 0, mParser.Rules())) {}

std::shared_ptr<EditDocument> CodeContainers::NewDocument(const std::string& kind) {
    // Indexes are 16-bit; skip any still in use when they wrap round.
    int16_t index = mNextIndex;
    while (index <= 0 || (mDocuments.count(index) && !mDocuments[index].expired()))
        index = static_cast<int16_t>(index <= 0 ? 1 : index + 1);
    // After 32767 this stores -32768, which the loop above turns into 1; index 0 stays with the
    // base document.
    mNextIndex = static_cast<int16_t>(index + 1);
    auto document = std::make_shared<EditDocument>(this, kind, index, mParser.Rules());
    mDocuments[index] = document;
    return document;
}

void CodeContainers::RemoveDocument(int16_t index) {
    mDocuments.erase(index);
}

size_t CodeContainers::DocumentCount() const {
    size_t n = 0;
    for (const auto& [index, document] : mDocuments)
        if (!document.expired()) ++n;
    return n;
}
