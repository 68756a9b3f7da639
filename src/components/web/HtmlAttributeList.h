#pragma once
// The attributes of one element.
#include "components/web/HtmlAttribute.h"

#include <optional>
#include <string_view>
#include <vector>

class HtmlAttributeList {
public:
    HtmlAttributeList() = default;
    explicit HtmlAttributeList(std::vector<HtmlAttribute> items) : mItems(std::move(items)) {}

    // The attribute of that name, regardless of letter case; none when the element has no such attribute.
    std::optional<HtmlAttribute> Item(std::string_view name) const;
    size_t Count() const { return mItems.size(); }

private:
    std::vector<HtmlAttribute> mItems;
};
