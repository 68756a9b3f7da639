#pragma once
// The file that a row of another file in the Errors pane names ("3: [lib/index.php] ..."), for the tab
// whose log it is: the row's path, relative to the tab's folder or whole, on the tab's own file system
// or server. The path comes from a log that the site's visitors write into, so it only ever names a file
// there; it never runs anything.
#include "components/remote/FileInfo.h"

#include <optional>
#include <string>

class ErrorRowFile {
public:
    // None when the tab names no file or the path names none (empty, a folder, a line break or NUL in it).
    static std::optional<FileInfo> Of(const FileInfo& tab, const std::string& shownPath);
};
