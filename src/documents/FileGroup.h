#pragma once
// A file group: a text file that names one file per line, so that a set of files opens in one step.
// Blank lines and lines starting with "#" are skipped; blanks at either end of a line are not part of
// the name. A name starting with "/" is a path on the group's server; any other is taken from the
// group file's own folder.
#include <string>
#include <vector>

class TextBlock;

namespace FileGroup {
// The paths the group names, in its order. folder ends with "/".
std::vector<std::string> Entries(TextBlock& list, const std::string& folder);
}  // namespace FileGroup
