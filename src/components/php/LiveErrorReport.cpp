/*
 * Feeds a growing log to mBuilder and counts its bytes in mRead, which is both the amount read and
 * the offset of the next read. ReadLocal opens the file, compares it with the one read before and
 * lets ReadFrom fetch the rest; a caller that has pieces uses Resume, AddPiece and TakeRows
 * itself. Starting over goes through Forget, so that the count, the file's identity and the
 * builder's state are cleared together.
 */
#include "components/php/LiveErrorReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string CannotRead(const std::string& path, int err) {
    return "Cannot read '" + path + "': " + std::strerror(err);
}

// Closes the log however the read ends.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

LiveErrorReport::LiveErrorReport(std::string filePath) : mBuilder(std::move(filePath)) {
    mBuilder.Restart();
}

void LiveErrorReport::Forget() {
    mBuilder.Restart();
    mRead = 0;
    mDevice = mInode = 0;
}

// With 500 bytes read, a size of 300 forgets them and answers 0, while a size of 800 answers 500.
uint64_t LiveErrorReport::Resume(uint64_t size, bool& restarted) {
    restarted = size < mRead;
    if (restarted) Forget();
    if (mRead == 0 && size > 0) mBuilder.ExpectLog(static_cast<size_t>(size));
    return mRead;
}

void LiveErrorReport::AddPiece(std::string_view piece) {
    // Pieces must come in order and without gaps: this count alone tells where the next one
    // belongs.
    mRead += piece.size();
    mBuilder.AddLogPiece(piece);
}

LiveErrorReport::Update LiveErrorReport::ReadLocal(const std::string& path,
                                                   const SafeFile::Progress& progress, size_t pieceSize) {
    // Non-blocking, so that a named pipe in the log's place cannot hang the editor.
    OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
        // Kept at once, since the calls below may change errno.
        const int err = errno;
        Update update;
        update.restarted = mRead > 0 || mInode != 0;
        Forget();
        if (err == ENOENT)
            update.missing = true;
        else
            update.error = CannotRead(path, err);
        return update;
    }
    if (S_ISDIR(info.st_mode)) return {false, false, CannotRead(path, EISDIR), {}};
    if (!S_ISREG(info.st_mode))
        return {false, false, "Cannot read '" + path + "': it is not an ordinary file", {}};
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    bool restarted = false;
    // Compared before the sizes: a new file can be as long as the old one or longer, which Resume
    // would take for growth. An inode of 0 stands for no file read yet.
    if (mInode != 0 && (info.st_ino != mInode || info.st_dev != mDevice)) {
        Forget();
        restarted = true;
    }
    bool shrank = false;
    Resume(size, shrank);
    mDevice = info.st_dev;
    mInode = info.st_ino;
    Update update = ReadFrom(file.fd, path, size, progress, pieceSize);
    update.restarted = update.restarted || restarted || shrank;
    return update;
}

LiveErrorReport::Update LiveErrorReport::ReadFrom(int fd, const std::string& path, uint64_t size,
                                                  const SafeFile::Progress& progress, size_t pieceSize) {
    Update update;
    if (mRead == 0) mBuilder.ExpectLog(static_cast<size_t>(size));
    // Only what the log held when it was looked at: what PHP writes meanwhile comes with the next read.
    std::string buffer(std::max<size_t>(std::min<uint64_t>(pieceSize, size - mRead), 1), '\0');
    const uint64_t start = mRead;
    while (mRead < size) {
        // Progress covers this read alone: going from byte 1000 to 1500 starts at 0 of 500.
        if (progress && !progress(mRead - start, size - start)) {
            update.error = CannotRead(path, ECANCELED);
            Forget();
            update.restarted = true;
            return update;
        }
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - mRead));
        const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(mRead));
        // mRead has not moved, so an interrupted call is tried again at the same offset.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            update.error = CannotRead(path, errno);
            Forget();
            update.restarted = true;
            return update;
        }
        if (got == 0) break;  // cut short since it was looked at: read anew next time
        AddPiece({buffer.data(), static_cast<size_t>(got)});
    }
    update.rows = mBuilder.TakeRows();
    return update;
}
