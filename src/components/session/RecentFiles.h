#pragma once
// The files opened or saved under a new name most lately, newest first, each once, at most Limit of them.
#include "components/session/RememberedFile.h"

#include <vector>

class RecentFiles {
public:
    static constexpr size_t Limit = 10;

    explicit RecentFiles(std::vector<RememberedFile> files = {});
    const std::vector<RememberedFile>& Files() const { return mFiles; }
    // Puts the file first, taking it from further down if it is there already (its site may be new).
    void Add(const RememberedFile& file);
    void Remove(const std::string& path);

private:
    std::vector<RememberedFile> mFiles;
};
