/*
 * Stateless helpers for checking files, choosing a text mode and replacing text in one pass.
 */
#include "components/editor/StyleSheet.h"

#include "components/model/TextMode.h"

#include <filesystem>

bool StyleSheet::FileExists(const std::string& path, const std::string&) const {
    std::error_code error;
    // With the error code, a failed lookup gives false rather than an exception; so does a
    // directory.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

int32_t StyleSheet::FileTextMode(const std::string& path) const {
    const auto name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    // "a.tar.gz" gives ".gz", dot included.
    return ModeForKind(KindForExtension(dot == std::string::npos ? std::string() : name.substr(dot)));
}

void StyleSheet::ReplaceText(std::string& text, const std::string& find,
                             const std::string& replacement) const {
    // An empty find would match without moving on, and the loop would never end.
    if (find.empty()) return;
    std::string out;
    size_t from = 0;
    // Replacements are not searched again: "aaa" with "aa" to "a" gives "aa".
    for (size_t at; (at = text.find(find, from)) != std::string::npos; from = at + find.size())
        out.append(text, from, at - from).append(replacement);
    out.append(text, from, std::string::npos);
    text = std::move(out);
}
