/*
 * Builds the dot-names a save puts beside its target and later tells which of them may be removed.
 * Beside and IsOurs share kTag and kRandomDigits, so the form written and the form recognised
 * change together. Aside uses another tag, which keeps its files out of IsLeftover.
 */
#include "components/remote/TemporaryNames.h"

#include <algorithm>
#include <random>

namespace {

const char* const kTag = ".penwick-save-";
const size_t kRandomDigits = 16;

std::string NameOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace TemporaryNames {

std::string Beside(const std::string& path) {
    static const char digits[] = "0123456789abcdef";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = "." + NameOf(path) + kTag;
    for (size_t i = 0; i < kRandomDigits; ++i)
        name += digits[random() % 16];
    // Cutting the name off leaves the folder with its slash: "/a/b.php" gives "/a/", and a bare
    // "b.php" gives nothing.
    return path.substr(0, path.size() - NameOf(path).size()) + name;
}

std::string Aside(const std::string& path) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = "." + NameOf(path) + ".penwick-old-";
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return path.substr(0, path.size() - NameOf(path).size()) + name;
}

bool IsOurs(const std::string& name, const std::string& fileName) {
    const std::string start = "." + fileName + kTag;
    if (name.size() != start.size() + kRandomDigits || name.compare(0, start.size(), start) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsOldEnough(int64_t modified, int64_t now) {
    // An unknown time (-1) never counts as old, and an age of exactly 86400 seconds is still too
    // young.
    return modified >= 0 && now - modified > kLeftoverAgeSeconds;
}

bool IsLeftover(const RemoteEntry& entry, const std::string& fileName, int64_t now) {
    return !entry.isLink && IsOurs(entry.name, fileName) && IsOldEnough(entry.modified, now);
}

}  // namespace TemporaryNames
