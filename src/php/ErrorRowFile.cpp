/*
 * Joins a row's path to the tab's folder as text and returns it as a file on the tab's own side,
 * local or server.
 */
#include "php/ErrorRowFile.h"

#include <filesystem>
#include <string_view>

std::optional<FileInfo> ErrorRowFile::Of(const FileInfo& tab, const std::string& shownPath) {
    // The length is given because the literal starts with NUL, which would otherwise end it.
    constexpr std::string_view kNoPathHolds("\0\r\n", 3);
    if (!tab.NamesFile() || shownPath.empty() || shownPath.back() == '/' ||
        shownPath.find_first_of(kNoPathHolds) != std::string::npos)
        return std::nullopt;
    const bool whole = shownPath.front() == '/';
    const std::string folder = tab.IsRemote() ? tab.ServerFolder() : tab.FolderPath();
    // With the folder /site/, lib/../a.php becomes /site/a.php.
    const std::string path =
        std::filesystem::path(whole ? shownPath : folder + shownPath).lexically_normal().generic_string();
    FileInfo file;
    if (tab.IsRemote())
        file.SetServerFile(tab.Server(), path);
    else
        file.SetFullPath(path);
    if (!file.NamesFile()) return std::nullopt;
    return file;
}
