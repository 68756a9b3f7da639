/*
 * Checks the two lookups that turn a file extension into a kind and a kind into an editor mode,
 * with plain text for whatever is not recognised.
 */
#include "components/model/TextMode.h"

#include <gtest/gtest.h>

namespace {
TEST(TextMode, KindForExtension) {
    // One leading dot is dropped, so "..php" is unknown. The whole extension must match: "p",
    // "php6" and "shtml" give txt.
    const std::pair<const char*, const char*> cases[] = {
        {"php", "php"},    {".PHP", "php"}, {"php3", "php"}, {"php4", "php"},   {"php5", "php"},
        {".phtml", "php"}, {"inc", "php"},  {"htm", "html"}, {".HTML", "html"}, {"css", "css"},
        {"js", "js"},      {"asp", "asp"},  {"aspx", "asp"}, {"txt", "txt"},    {"", "txt"},
        {".", "txt"},      {"json", "txt"}, {"php6", "txt"}, {"shtml", "txt"},  {"..php", "txt"},
        {"p", "txt"},
    };
    for (const auto& [extension, kind] : cases)
        EXPECT_EQ(KindForExtension(extension), kind) << extension;
}

TEST(TextMode, ModeForKind) {
    // Case is ignored here too, and an empty or unknown kind gives the plain mode.
    const std::pair<const char*, TextModeValue> cases[] = {
        {"php", ModePhp},   {"html", ModeHtml}, {"css", ModeCss}, {"js", ModeJs},     {"asp", ModeAsp},
        {"txt", ModePlain}, {"PHP", ModePhp},   {"", ModePlain},  {"xml", ModePlain},
    };
    for (const auto& [kind, mode] : cases)
        EXPECT_EQ(ModeForKind(kind), mode) << kind;
}
}  // namespace
