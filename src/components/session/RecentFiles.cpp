#include "components/session/RecentFiles.h"

#include <algorithm>

RecentFiles::RecentFiles(std::vector<RememberedFile> files) {
    // A list read back from settings gets the same order and limits as one built here.
    for (auto file = files.rbegin(); file != files.rend(); ++file)
        if (!file->path.empty()) Add(*file);
}

void RecentFiles::Add(const RememberedFile& file) {
    Remove(file.path);
    mFiles.insert(mFiles.begin(), file);
    if (mFiles.size() > Limit) mFiles.resize(Limit);
}

void RecentFiles::Remove(const std::string& path) {
    std::erase_if(mFiles, [&](const RememberedFile& f) { return f.path == path; });
}
