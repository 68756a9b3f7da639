#pragma once
// Small utilities the main window uses: file existence, the text mode of a file, text replacement.
#include <cstdint>
#include <string>

class StyleSheet {
public:
    bool FileExists(const std::string& path, const std::string& unused = {}) const;
    // The text mode for a file's path, from its extension; plain for "" (a new tab).
    int32_t FileTextMode(const std::string& path) const;
    // Every occurrence of find in text becomes replacement.
    void ReplaceText(std::string& text, const std::string& find, const std::string& replacement) const;
};
