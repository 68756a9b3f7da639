/*
 * Merges styles layer by layer, each unset field being filled from the layer below.
 * StyleRules::For starts with everything unset and puts each selector it finds over the result so
 * far, so a property set only in a general rule survives.
 */
#include "components/model/StyleRules.h"

#include "components/text/AsciiCase.h"

namespace {
int32_t Pick(int32_t mine, int32_t base) {
    return mine != -1 ? mine : base;
}
}  // namespace

StyleProperties StyleProperties::Over(const StyleProperties& base) const {
    StyleProperties merged;
    merged.color = Pick(color, base.color);
    merged.background = Pick(background, base.background);
    merged.fontFamily = fontFamily.empty() ? base.fontFamily : fontFamily;
    merged.fontSize = fontSize != 0 ? fontSize : base.fontSize;
    // Asks whether a value is present, not whether it is true: false from "font-weight: normal"
    // still wins over a bold base.
    merged.bold = bold ? bold : base.bold;
    merged.italic = italic ? italic : base.italic;
    merged.caretColor = Pick(caretColor, base.caretColor);
    merged.selectionBackground = Pick(selectionBackground, base.selectionBackground);
    merged.currentLineBackground = Pick(currentLineBackground, base.currentLineBackground);
    merged.lineNumberColor = Pick(lineNumberColor, base.lineNumberColor);
    merged.lineNumberBackground = Pick(lineNumberBackground, base.lineNumberBackground);
    return merged;
}

StyleProperties StyleRules::For(const std::string& kind, const std::string& token) const {
    const std::string k = AsciiLowered(kind);
    const std::string t = AsciiLowered(token);
    StyleProperties result;
    // From the most general to the most particular: each layer wins over the ones before it.
    const std::string layers[] = {"editor", t.empty() ? "" : "*." + t, k, t.empty() ? "" : k + "." + t};
    for (const std::string& selector : layers) {
        // Without a token, only "editor" and the kind are left as layers.
        if (selector.empty()) continue;
        if (const StyleProperties* p = Find(selector)) result = p->Over(result);
    }
    return result;
}

const StyleProperties* StyleRules::Find(const std::string& selector) const {
    // Keys are stored lower case, hence the lowering; the pointer returned is into the map and
    // lasts only as long as its entry.
    auto it = rules.find(AsciiLowered(selector));
    return it == rules.end() ? nullptr : &it->second;
}
