#pragma once
// What AppStyles.css says: for each selector ("editor", "tabs", "php", "php.keyword", "*.comment"),
// the properties it sets. Colours are 32-bit values in red + green*256 + blue*65536 form; -1 is unset.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct StyleProperties {
    int32_t color = -1;
    int32_t background = -1;
    std::string fontFamily{};
    int fontSize = 0;  // points; 0 is unset
    std::optional<bool> bold{};
    std::optional<bool> italic{};
    // Only the "editor" rule sets these.
    int32_t caretColor = -1;
    int32_t selectionBackground = -1;
    int32_t currentLineBackground = -1;
    int32_t lineNumberColor = -1;
    int32_t lineNumberBackground = -1;

    // Properties set here win over those of base.
    StyleProperties Over(const StyleProperties& base) const;
    bool operator==(const StyleProperties&) const = default;
};

struct StyleRules {
    std::map<std::string, StyleProperties> rules;  // selector, lower case

    // The look of a token class of a kind of file: "editor", then "*.token", then "kind", then
    // "kind.token", each later one winning.
    StyleProperties For(const std::string& kind, const std::string& token) const;
    const StyleProperties* Find(const std::string& selector) const;
};

// RGB in the colour form above.
constexpr int32_t RGB(int r, int g, int b) {
    return r + g * 256 + b * 65536;
}
