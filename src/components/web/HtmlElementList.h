/*
 * Gathers elements by value; as elements share their page, the list keeps those pages alive.
 */
#pragma once
// Elements in the order they were found.
#include "components/web/HtmlElement.h"

#include <vector>

class HtmlElementList {
public:
    void Clear() { mItems.clear(); }
    void Add(HtmlElement element) { mItems.push_back(std::move(element)); }
    size_t Count() const { return mItems.size(); }
    // Throws std::out_of_range at Count() or beyond; a later Add may invalidate the reference.
    const HtmlElement& Item(size_t index) const { return mItems.at(index); }  // counts from 0
    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

private:
    std::vector<HtmlElement> mItems;
};
