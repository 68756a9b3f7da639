#pragma once
// Writes a whole file so that a crash, a full disk or a failed write leaves either the old file or the
// new one: a temporary file in the same folder, flushed and synced, renamed over the target. The
// target's mode and owner are kept; a symbolic link is written through to the file it names.
#include <string>
#include <string_view>

class SafeFile {
  public:
    // Answers an empty text on success, otherwise what went wrong, for the user.
    static std::string Write(const std::string& path, std::string_view bytes);
    // Reads a whole file into bytes. Answers an empty text on success, otherwise what went wrong.
    static std::string ReadAll(const std::string& path, std::string& bytes);
};
