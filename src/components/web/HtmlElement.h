#pragma once
// One element of a parsed page. Copies are cheap and share the page, which lives as long as any of them.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class HtmlAttributeList;
class HtmlElementList;
class HtmlTree;
class TextBlock;
struct GumboInternalNode;

class HtmlElement {
public:
    HtmlElement() = default;  // no element: finds nothing, has no attributes and no text
    HtmlElement(std::shared_ptr<const HtmlTree> tree, const GumboInternalNode* node);

    // Adds to list, in document order, every element below this one with an attribute of that name
    // whose value is that value. Names and values match regardless of letter case, the value as a whole
    // (class="index" is found by "Class" and "Index", class="index big" is not). Answers whether any
    // was found.
    bool FindByAttribute(std::string_view name, std::string_view value, HtmlElementList& list) const;
    HtmlAttributeList Attributes() const;
    // The text of the element and everything below it, markup removed and entities decoded; a <br>
    // gives a line break. block holds nothing else afterwards.
    void GetText(TextBlock& block) const;
    std::string Text() const;

    // Where the element's start tag stands in the page's text, as byte offsets [first, last); empty for an
    // element the parser made up (an html, head or body the page did not write).
    std::pair<size_t, size_t> StartTagSpan() const;
    // Whether an end tag of the page closed the element, rather than the end of the page or another start
    // tag: once such an end tag has been read, nothing later in the page can change what lies below.
    bool ClosedByEndTag() const;

private:
    std::shared_ptr<const HtmlTree> mTree;
    const GumboInternalNode* mNode = nullptr;
};
