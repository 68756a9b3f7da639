/*
 * Wraps POSIX file calls so that a crash leaves a file's old or new content under its name, not a
 * mix. WriteWhole and CopyFile take the same path: fill a .tmp file beside the target, sync its
 * data, rename it over the target, then sync the folder that holds the name. LockFolder and
 * RemoveFolder treat the file named lock as the sign of who owns a folder. No state is kept
 * between calls, so a descriptor handed out belongs to the caller.
 */
#include "components/journal/JournalFiles.h"

#include "components/journal/JournalRecord.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace JournalFiles {

namespace {

std::string Failed(const std::string& what, const Path& path, int error) {
    return "cannot " + what + " '" + path.string() + "': " + ErrorText(error);
}

std::string CopyBytes(int from, int to, uint64_t& copied) {
    bool plain = false;  // copy_file_range refused (another file system, an old kernel): read and write
    std::vector<char> buffer;
    for (;;) {
        if (!plain) {
            // Null offsets make the kernel advance both descriptors' own positions, so the next
            // round, or the read and write fallback, goes on where this call stopped.
            const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n == 0) return {};
            if (errno == EINTR) continue;
            // Falling back is allowed only before the first byte is copied; a failure after that
            // is reported as a real one.
            if (copied > 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP))
                return ErrorText(errno);
            plain = true;
            buffer.resize(size_t(1) << 20);
        }
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorText(errno);
        }
        if (std::string error = WriteAll(to, {buffer.data(), size_t(n)}); !error.empty()) return error;
        copied += n;
    }
}

}  // namespace

std::string ErrorText(int error) {
    return std::strerror(error);
}

int CreateFile(const Path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// write may take fewer bytes than asked, so the rest is offered again until none is left. On an
// error some bytes may already be in the file, and the caller has to cut them off or remove the
// file.
std::string WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorText(errno);
        }
        bytes.remove_prefix(n);
    }
    return {};
}

std::string SyncFolder(const Path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failed("open", folder, errno);
    const int result = ::fsync(fd);
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    return result == 0 ? std::string() : Failed("sync", folder, error);
}

// Tries the folder itself first and climbs only when a parent is missing. For /a/b/c with only /a
// present, the first mkdir fails with ENOENT, the recursive call makes /a/b and syncs /a, then c
// is made and /a/b synced.
std::string MakeFolder(const Path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) return SyncFolder(folder.parent_path());
    // The root is its own parent, so comparing the two ends the recursion there.
    if (errno == ENOENT && folder.has_parent_path() && folder.parent_path() != folder) {
        if (std::string error = MakeFolder(folder.parent_path()); !error.empty()) return error;
        if (::mkdir(folder.c_str(), 0700) == 0) return SyncFolder(folder.parent_path());
        if (errno == EEXIST) return {};
    }
    std::error_code ignored;
    // EEXIST is also the answer when a plain file has the name, which would be no use as a folder.
    if (errno == EEXIST && std::filesystem::is_directory(folder, ignored)) return {};
    return Failed("make the folder", folder, errno);
}

std::string WriteWhole(const Path& path, std::string_view bytes) {
    const Path temporary = Path(path).concat(".tmp");
    const int fd = CreateFile(temporary);
    if (fd < 0) return Failed("create", temporary, errno);
    std::string error = WriteAll(fd, bytes);
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // a file with missing content.
    if (error.empty() && ::fdatasync(fd) != 0) error = ErrorText(errno);
    ::close(fd);
    if (error.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) error = ErrorText(errno);
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return "cannot write '" + path.string() + "': " + error;
    }
    // An error from here comes after the rename: the new file is already in place, only its
    // survival of a power cut is in doubt.
    return SyncFolder(path.parent_path());
}

std::string CopyFile(const Path& from, const Path& to, int64_t& size, int64_t& modifiedNs) {
    // Without O_NONBLOCK, opening a named pipe at this path would wait until some program opened
    // it for writing.
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (source < 0) return Failed("read", from, errno);
    const Path temporary = Path(to).concat(".tmp");
    const int target = CreateFile(temporary);
    if (target < 0) {
        const int error = errno;
        ::close(source);
        return Failed("create", temporary, error);
    }
    uint64_t copied = 0;
    std::string error = CopyBytes(source, target, copied);
    struct stat after {};
    // Asked of the open descriptor after the last read, so the time and size belong to the file
    // that was copied even if its path now names another.
    if (error.empty() && ::fstat(source, &after) != 0) error = ErrorText(errno);
    if (error.empty() && ::fdatasync(target) != 0) error = ErrorText(errno);
    ::close(source);
    ::close(target);
    if (error.empty() && ::rename(temporary.c_str(), to.c_str()) != 0) error = ErrorText(errno);
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return "cannot copy '" + from.string() + "': " + error;
    }
    // A source that grew or shrank during the copy gives -1: with 100 bytes copied and 120 in the
    // file now, the caller's comparison with the size it expects fails.
    size = static_cast<int64_t>(copied) == after.st_size ? after.st_size : -1;
    modifiedNs = int64_t(after.st_mtim.tv_sec) * 1000000000 + after.st_mtim.tv_nsec;
    return SyncFolder(to.parent_path());
}

// The lock lasts as long as the returned descriptor's open file, so the caller keeps it open while
// it owns the folder.
int LockFolder(const Path& folder) {
    const Path lock = folder / "lock";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat held {
    }, named{};
    // The folder's last owner may have removed it between our open and our lock: then the lock we hold
    // is of a file no longer there.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::stat(lock.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<Path> List(const Path& folder) {
    std::vector<Path> entries;
    std::error_code error;
    // The names are gathered before they are returned, so RemoveFolder can delete entries without
    // disturbing the walk. An error midway ends it with the entries found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    return entries;
}

bool HoldsStreams(const Path& folder) {
    for (const Path& entry : List(folder)) {
        uint64_t serial = 0;
        if (JournalRecord::SerialOfStream(entry.filename().string(), serial)) return true;
    }
    return false;
}

// Errors are ignored, and a subfolder that is not empty stays, which keeps the folder too.
void RemoveFolder(const Path& folder) {
    std::error_code error;
    for (const Path& entry : List(folder))
        if (entry.filename() != "lock") std::filesystem::remove(entry, error);
    std::filesystem::remove(folder / "lock", error);
    std::filesystem::remove(folder, error);
}

}  // namespace JournalFiles
