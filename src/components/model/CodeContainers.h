/*
 * Holds the style text, its parser and the base document for good, but the documents it makes only
 * weakly: the caller of NewDocument has to keep its document alive.
 */
#pragma once
// The document factory: makes the editor documents, keeps the style text and its parser.
#include "components/model/EditDocument.h"
#include "components/model/ParseClock.h"
#include "components/model/StyleParser.h"
#include "components/text/TextBlock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CodeContainers {
public:
    CodeContainers();

    std::shared_ptr<EditDocument> NewDocument(const std::string& kind);
    std::shared_ptr<EditDocument> BaseDocument() const { return mBase; }
    void RemoveDocument(int16_t index);
    size_t DocumentCount() const;

    TextBlock& StyleText() { return mStyleText; }
    ::StyleParser& StyleParser() { return mParser; }
    ::ParseClock& ParseClock() { return mClock; }

private:
    TextBlock mStyleText;
    ::StyleParser mParser;
    ::ParseClock mClock;
    // Must stay declared after mParser: members are built in this order, and the constructor takes
    // the rules from it.
    std::shared_ptr<EditDocument> mBase;
    std::map<int16_t, std::weak_ptr<EditDocument>> mDocuments;
    int16_t mNextIndex = 1;
};
