/*
 * Scans the attributes in order, so the first of two with the same name wins, and answers a copy.
 */
#include "components/web/HtmlAttributeList.h"

#include "components/text/AsciiCase.h"

std::optional<HtmlAttribute> HtmlAttributeList::Item(std::string_view name) const {
    for (const HtmlAttribute& attribute : mItems)
        if (SameIgnoringCase(attribute.Name(), name)) return attribute;
    return std::nullopt;
}
