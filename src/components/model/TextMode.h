#pragma once
// The kinds of text the editor knows, from a file's extension. Values are stored in TextBlock::TextMode.
#include <cstdint>
#include <string>

enum TextModeValue : int32_t {
    ModePlain = 0,
    ModeHtml = 1,
    ModePhp = 2,
    ModeCss = 3,
    ModeJs = 4,
    ModeAsp = 5
};

// "php", "html", ... for an extension with or without its dot, any letter case; "txt" for the rest.
std::string KindForExtension(const std::string& extension);
TextModeValue ModeForKind(const std::string& kind);
