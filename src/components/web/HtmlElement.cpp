/*
 * Reads the tree Gumbo built through a node pointer paired with a shared hold on that tree, so an
 * element and whatever is found from it outlive the document object. Searching and collecting text
 * both walk the descendants with ForEachBelow, leaving out the element itself, while attributes,
 * the start tag and the end tag are read from the node directly. A default-made element has a null
 * node, which the methods check for before touching the tree.
 */
#include "components/web/HtmlElement.h"

#include "components/text/AsciiCase.h"
#include "components/text/TextBlock.h"
#include "components/web/HtmlAttributeList.h"
#include "components/web/HtmlElementList.h"

#include <gumbo.h>

#include <vector>

namespace {

// Gumbo keeps a node's data in a union: v.element is valid for ordinary and template elements, and
// reading it for a text or document node would misread other data.
bool HasElementParts(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Null for the kinds of node that cannot have children, such as text.
const GumboVector* ChildrenOf(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
    return HasElementParts(node) ? &node->v.element.children : nullptr;
}

// Calls visit on every node below top in document order. A stack of its own rather than recursion: a
// page of a hundred thousand nested elements must not overflow the thread's stack.
template <class Visit> void ForEachBelow(const GumboNode* top, Visit&& visit) {
    std::vector<const GumboNode*> pending;
    const auto pushChildren = [&](const GumboNode* node) {
        if (const GumboVector* children = ChildrenOf(node))
            for (unsigned i = children->length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
    };
    pushChildren(top);
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        visit(node);
        // These go on top of the siblings still pending, so a node's children are visited before
        // its next sibling, which is document order.
        pushChildren(node);
    }
}

bool HasAttribute(const GumboNode* node, std::string_view name, std::string_view value) {
    if (!HasElementParts(node)) return false;
    const GumboVector& attributes = node->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        if (SameIgnoringCase(attribute->name, name) && SameIgnoringCase(attribute->value, value)) return true;
    }
    return false;
}

void AppendText(const GumboNode* node, std::string& text) {
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        text += node->v.text.text;
        break;
    case GUMBO_NODE_ELEMENT:
        // A line break is text the reader sees; without it the words on either side would run together.
        if (node->v.element.tag == GUMBO_TAG_BR) text += '\n';
        break;
    // Comments add nothing; a template adds no text itself, but its children are still walked.
    default:
        break;
    }
}

}  // namespace

HtmlElement::HtmlElement(std::shared_ptr<const HtmlTree> tree, const GumboInternalNode* node)
    : mTree(std::move(tree)), mNode(node) {}

bool HtmlElement::FindByAttribute(std::string_view name, std::string_view value,
                                  HtmlElementList& list) const {
    if (!mNode) return false;
    bool found = false;
    ForEachBelow(mNode, [&](const GumboNode* node) {
        if (!HasAttribute(node, name, value)) return;
        list.Add(HtmlElement(mTree, node));
        found = true;
    });
    return found;
}

HtmlAttributeList HtmlElement::Attributes() const {
    if (!mNode || !HasElementParts(mNode)) return {};
    std::vector<HtmlAttribute> items;
    const GumboVector& attributes = mNode->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        items.emplace_back(attribute->name, attribute->value);
    }
    return HtmlAttributeList(std::move(items));
}

std::string HtmlElement::Text() const {
    std::string text;
    if (mNode) ForEachBelow(mNode, [&](const GumboNode* node) { AppendText(node, text); });
    return text;
}

void HtmlElement::GetText(TextBlock& block) const {
    block.SetText(Text());
}

std::pair<size_t, size_t> HtmlElement::StartTagSpan() const {
    if (!mNode || !HasElementParts(mNode)) return {0, 0};
    const GumboElement& element = mNode->v.element;
    // A three-byte start tag at offset 10 gives {10, 13}.
    return {element.start_pos.offset, element.start_pos.offset + element.original_tag.length};
}

bool HtmlElement::ClosedByEndTag() const {
    return mNode && HasElementParts(mNode) && mNode->v.element.original_end_tag.length > 0;
}
