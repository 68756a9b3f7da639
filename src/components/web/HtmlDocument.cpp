/*
 * Parses a page into a shared tree and hands out its document node as the root, which has children
 * but no attributes of its own.
 */
#include "components/web/HtmlDocument.h"

#include "components/text/TextBlock.h"
#include "components/web/HtmlTree.h"

void HtmlDocument::Reset(int32_t) {
    mTree.reset();
}

void HtmlDocument::Load(const TextBlock& page) {
    LoadHtml(page.Text());
}

void HtmlDocument::LoadHtml(std::string html) {
    mTree = std::make_shared<const HtmlTree>(std::move(html));
}

HtmlElement HtmlDocument::Root() const {
    return mTree ? HtmlElement(mTree, mTree->Top()) : HtmlElement();
}
