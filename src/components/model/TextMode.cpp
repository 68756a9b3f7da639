/*
 * Maps a file extension to a kind name through a fixed table, and a kind name to its mode value,
 * both ignoring ASCII case. The two steps chain: "phtml" becomes "php", then ModePhp.
 */
#include "components/model/TextMode.h"

#include "components/text/AsciiCase.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {
struct ExtensionKind {
    std::string_view extension;
    std::string_view kind;
};

// Each kind is also listed as its own extension, so KindForExtension gives a kind back unchanged.
const std::array<ExtensionKind, 13> kExtensions = {{
    {"php", "php"},
    {"php3", "php"},
    {"php4", "php"},
    {"php5", "php"},
    {"phtml", "php"},
    {"inc", "php"},
    {"htm", "html"},
    {"html", "html"},
    {"css", "css"},
    {"js", "js"},
    {"asp", "asp"},
    {"aspx", "asp"},
    {"txt", "txt"},
}};
}  // namespace

std::string KindForExtension(const std::string& extension) {
    std::string_view bare = extension;
    if (bare.starts_with('.')) bare.remove_prefix(1);
    const std::string lower = AsciiLowered(bare);
    for (const ExtensionKind& e : kExtensions)
        if (e.extension == lower) return std::string(e.kind);
    return "txt";
}

TextModeValue ModeForKind(const std::string& kind) {
    const std::string lower = AsciiLowered(kind);
    if (lower == "html") return ModeHtml;
    if (lower == "php") return ModePhp;
    if (lower == "css") return ModeCss;
    if (lower == "js") return ModeJs;
    if (lower == "asp") return ModeAsp;
    // An extension that is no kind name, such as "phtml", also ends here.
    return ModePlain;
}
