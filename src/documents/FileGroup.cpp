/*
 * Walks the list once from its first line and turns each line that names something into a path,
 * keeping duplicates.
 */
#include "documents/FileGroup.h"

#include "components/text/TextBlock.h"

std::vector<std::string> FileGroup::Entries(TextBlock& list, const std::string& folder) {
    std::vector<std::string> paths;
    list.MoveFirst();
    while (!list.AtEnd()) {
        std::string line = list.ReadLine();
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line.erase(0, start);
        // With folder "/www/", "a.php" gives "/www/a.php", while "/b.php" stays as it is.
        paths.push_back(line.front() == '/' ? line : folder + line);
    }
    return paths;
}
