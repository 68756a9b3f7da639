#pragma once
// A parsed HTML page (an HTML5 parser: what a browser would make of the page, however malformed).
#include "components/web/HtmlElement.h"

#include <cstdint>
#include <memory>
#include <string>

class TextBlock;

class HtmlDocument {
public:
    // Drops the page; the mode is not used.
    void Reset(int32_t mode = 0);
    void Load(const TextBlock& page);
    void LoadHtml(std::string html);
    // The top of the page: every element of it lies below. Empty before a page is loaded.
    HtmlElement Root() const;

private:
    std::shared_ptr<const HtmlTree> mTree;
};
