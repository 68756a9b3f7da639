#include "components/php/LiveErrorReport.h"

#include "components/text/TextBlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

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

uint64_t LiveErrorReport::Resume(uint64_t size, bool& restarted) {
    restarted = size < mRead || mWholeEachTime;
    if (restarted) Forget();
    mWholeEachTime = false;
    if (mRead == 0 && size > 0) mBuilder.ExpectLog(static_cast<size_t>(size));
    return mRead;
}

void LiveErrorReport::ReadWhole(const TextBlock& log) {
    Forget();
    mBuilder.AddLog(log);
    mWholeEachTime = true;
}

bool LiveErrorReport::AddPiece(std::string_view piece) {
    mRead += piece.size();
    return mBuilder.AddLogPiece(piece);
}

LiveErrorReport::Update LiveErrorReport::ReadLocal(const std::string& path,
                                                   const SafeFile::Progress& progress, size_t pieceSize) {
    // Non-blocking, so that a named pipe in the log's place cannot hang the editor.
    OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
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
    if (mWholeEachTime || (mInode != 0 && (info.st_ino != mInode || info.st_dev != mDevice))) {
        Forget();
        restarted = true;
        mWholeEachTime = false;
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
    // A big log read from its start is read in two halves side by side, the second by a builder of its own
    // that this one then absorbs.
    const uint64_t split = mRead == 0 && size >= mSplitBytes ? SecondHalf(fd, size) : size;
    std::optional<LaterHalf> later;
    if (split < size) later.emplace(mBuilder, fd, split, size, pieceSize);
    // Only what the log held when it was looked at: what PHP writes meanwhile comes with the next read.
    const PartRead read = ReadPart(fd, split, progress, pieceSize, size);
    if (later) {
        const PartRead second = later->Finish(read.error != 0 || !read.utf8);
        if (read.error == 0 && read.utf8 && (second.error != 0 || !second.utf8)) {
            if (second.error != 0) {
                update.error = CannotRead(path, second.error);
                Forget();
                update.restarted = true;
                return update;
            }
            return ReadWhole(path, progress);
        }
        if (read.error == 0 && read.utf8) {
            mBuilder.Absorb(later->Builder());
            mRead = second.end;
        }
    }
    if (read.error != 0) {
        update.error = CannotRead(path, read.error);
        Forget();
        update.restarted = true;
        return update;
    }
    if (!read.utf8) return ReadWhole(path, progress);
    update.rows = mBuilder.TakeRows();
    return update;
}

// Reads the log from mRead up to end, a piece at a time, into the builder; total is the size of the
// whole read, for the progress.
LiveErrorReport::PartRead LiveErrorReport::ReadPart(int fd, uint64_t end, const SafeFile::Progress& progress,
                                                    size_t pieceSize, uint64_t total) {
    std::string buffer(std::max<size_t>(std::min<uint64_t>(pieceSize, end - mRead), 1), '\0');
    const uint64_t start = mRead;
    // Two halves read side by side: this one's share of the whole.
    const double share = double(total - start) / double(std::max<uint64_t>(end - start, 1));
    while (mRead < end) {
        if (progress && !progress(uint64_t(double(mRead - start) * share), total - start))
            return {ECANCELED, true, mRead};
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), end - mRead));
        const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(mRead));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {errno, true, mRead};
        if (got == 0) break;  // cut short since it was looked at: read anew next time
        if (!AddPiece({buffer.data(), static_cast<size_t>(got)})) return {0, false, mRead};
    }
    return {0, true, mRead};
}

// Where the second half of a log starts: just after the first line break from its middle on; size when
// there is none near it.
uint64_t LiveErrorReport::SecondHalf(int fd, uint64_t size) {
    constexpr size_t kLook = size_t(1) << 20;
    std::string bytes(kLook, '\0');
    const uint64_t middle = size / 2;
    const ssize_t got = ::pread(fd, bytes.data(), kLook, static_cast<off_t>(middle));
    if (got <= 0) return size;
    const void* lineBreak = std::memchr(bytes.data(), '\n', static_cast<size_t>(got));
    if (!lineBreak) return size;
    return middle + uint64_t(static_cast<const char*>(lineBreak) - bytes.data()) + 1;
}

LiveErrorReport::LaterHalf::LaterHalf(const ErrorReportBuilder& first, int fd, uint64_t from, uint64_t to,
                                      size_t pieceSize)
    : mBuilder(first.FilePath()) {
    mBuilder.Restart();
    mBuilder.ExpectLog(static_cast<size_t>(to - from));
    mThread = std::thread([this, fd, from, to, pieceSize] {
        std::string buffer(std::max<size_t>(std::min<uint64_t>(pieceSize, to - from), 1), '\0');
        uint64_t at = from;
        while (at < to && !mStop) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), to - at));
            const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                mRead = {errno, true, at};
                return;
            }
            if (got == 0) break;
            at += uint64_t(got);
            if (!mBuilder.AddLaterPiece({buffer.data(), static_cast<size_t>(got)})) {
                mRead = {0, false, at};
                return;
            }
        }
        mRead = {0, true, at};
    });
}

LiveErrorReport::LaterHalf::~LaterHalf() {
    Finish(true);
}

LiveErrorReport::PartRead LiveErrorReport::LaterHalf::Finish(bool stop) {
    mStop = mStop || stop;
    if (mThread.joinable()) mThread.join();
    return mRead;
}

LiveErrorReport::Update LiveErrorReport::ReadWhole(const std::string& path,
                                                   const SafeFile::Progress& progress) {
    Forget();
    Update update;
    update.restarted = true;
    update.error = mBuilder.AddLogFile(path, progress);
    if (!update.error.empty()) {
        mBuilder.Restart();
        return update;
    }
    // The next change reads the whole log again: a character set that is not UTF-8 is only known whole.
    mWholeEachTime = true;
    update.rows = mBuilder.TakeRows();
    return update;
}
