#pragma once
// Writes a whole file so that a crash, a full disk or a failed write leaves either the old file or the
// new one: a temporary file in the same folder, flushed and synced, renamed over the target. The
// target's mode and owner are kept; a symbolic link is written through to the file it names.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class SafeFile {
public:
    // Told the bytes done of the total as the work goes on; answering false stops it, which then fails
    // with "cancelled" and changes nothing.
    using Progress = std::function<bool(uint64_t done, uint64_t total)>;

    // Answers an empty text on success, otherwise what went wrong, for the user.
    static std::string Write(const std::string& path, std::string_view bytes, const Progress& progress = {});
    // The file's bytes are the pieces one after another (a text's buffer, never copied into one).
    static std::string Write(const std::string& path, const std::vector<std::string_view>& pieces,
                             const Progress& progress = {});
    // As Write, for a file that only its owner may read (settings, known hosts, the last session): it is
    // 0600 from its first byte on, and an existing file of a wider mode becomes 0600 too.
    static std::string WritePrivate(const std::string& path, std::string_view bytes);
    // Reads a whole file into bytes. Answers an empty text on success, otherwise what went wrong.
    static std::string ReadAll(const std::string& path, std::string& bytes, const Progress& progress = {});
    // Reads a file a piece at a time into one buffer of pieceSize bytes, reused, and hands each piece to
    // take; take answering false stops the reading without an error. For files too big to hold whole:
    // no more than one piece is ever in memory. Answers as ReadAll does.
    using Take = std::function<bool(std::string_view piece)>;
    static std::string ReadPieces(const std::string& path, const Take& take, const Progress& progress = {},
                                  size_t pieceSize = size_t(4) << 20);
};
