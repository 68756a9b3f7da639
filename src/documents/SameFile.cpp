/*
 * Untitled tabs and mixed local and server pairs are ruled out first; server files are then
 * compared by text alone, local ones through the file system.
 */
#include "documents/SameFile.h"

#include <filesystem>

namespace {
bool SameLocalFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    // Both there: the file system tells (links, other spellings, hard links); a stat each, no reading.
    if (std::filesystem::equivalent(a, b, error) && !error) return true;
    error.clear();
    // Reached also when a file is missing: the part of the path that exists is resolved and the
    // rest tidied, so "/w/./new.php" matches "/w/new.php".
    const std::filesystem::path cleanA = std::filesystem::weakly_canonical(a, error);
    if (error) return false;
    const std::filesystem::path cleanB = std::filesystem::weakly_canonical(b, error);
    return !error && cleanA == cleanB;
}

std::string ServerPath(const FileInfo& info) {
    return info.ServerFolder() + info.FileName();
}
}  // namespace

bool SameFile(const FileInfo& a, const FileInfo& b) {
    if (!a.NamesFile() || !b.NamesFile() || a.IsRemote() != b.IsRemote()) return false;
    if (a.IsRemote()) return a.Server().Key() == b.Server().Key() && ServerPath(a) == ServerPath(b);
    return SameLocalFile(a.FullPath(), b.FullPath());
}
