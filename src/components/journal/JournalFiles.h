#pragma once
// The system calls of the journal, each answering what went wrong in words (empty: it went well).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace JournalFiles {

using Path = std::filesystem::path;

std::string ErrorText(int error);
// A file of the user's text: created only by us, readable by no one else.
int CreateFile(const Path& path);
std::string WriteAll(int fd, std::string_view bytes);
// Makes a rename or a new name in the folder survive a power cut.
std::string SyncFolder(const Path& folder);
// A folder readable by no one else, its parents too if missing.
std::string MakeFolder(const Path& folder);
// Writes bytes to a fresh file under a temporary name beside path, syncs it, renames it into place and
// syncs the folder: the file exists whole or not at all.
std::string WriteWhole(const Path& path, std::string_view bytes);
// Copies a file, syncing the copy; size and modifiedNs are what the source had when the copy ended.
std::string CopyFile(const Path& from, const Path& to, int64_t& size, int64_t& modifiedNs);
// Takes the folder's lock file (making it when missing) without waiting: the descriptor, or -1 when
// another open file holds it or the folder is gone.
int LockFolder(const Path& folder);
// The entries of a folder; none when it cannot be read. Never raises.
std::vector<Path> List(const Path& folder);
// Whether any record stream is left in the folder.
bool HoldsStreams(const Path& folder);
// Removes the folder with what is left in it (temporary and base files, the lock last).
void RemoveFolder(const Path& folder);

}  // namespace JournalFiles
