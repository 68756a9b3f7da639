#include "components/text/SafeFile.h"

#include "components/text/MemoryAdvice.h"

#include "components/text/FileSystemCalls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that a call costs nothing beside the copy, small enough that progress moves and Cancel
// is heard within a second also on a slow network share (a megabyte at a few megabytes a second).
constexpr size_t kStep = 1 << 20;

std::string Describe(const std::string& action, const std::string& path, int err) {
    return "Cannot " + action + " '" + path + "': " + std::strerror(err);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file they name, even one that does not exist yet, so that saving
// through a link replaces that file and leaves the link a link. Answers 0 or an errno.
int ResolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        target.resize(length);
        path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
    }
    return ELOOP;
}

// The new content, beside the target so that the final rename stays on one file system. Removed
// unless it has been renamed over the target.
class TempFile {
public:
    explicit TempFile(const std::string& target) : mTarget(target) {}
    ~TempFile() {
        if (mFd >= 0) FileSystemCalls::Close(mFd);
        if (!mPath.empty() && !mRenamed) ::unlink(mPath.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Create(mode_t mode) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = UniqueName();
            mFd = FileSystemCalls::Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (mFd >= 0) {
                mPath = path;
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }

    // Answers 0, an errno, or ECANCELED when progress said stop.
    int WriteAll(const std::vector<std::string_view>& pieces, const SafeFile::Progress& progress) {
        uint64_t total = 0, done = 0;
        for (std::string_view piece : pieces)
            total += piece.size();
        for (std::string_view bytes : pieces) {
            while (!bytes.empty()) {
                ssize_t written =
                    FileSystemCalls::Write(mFd, bytes.data(), std::min<size_t>(bytes.size(), kStep));
                if (written < 0 && errno == EINTR) continue;
                if (written < 0) return errno;
                bytes.remove_prefix(written);
                done += written;
                if (progress && !progress(done, total)) return ECANCELED;
            }
        }
        return 0;
    }

    // Owner first: changing it clears the set-user-ID and set-group-ID bits that the mode restores.
    int KeepOwnerAndMode(const struct stat& old) {
        if (FileSystemCalls::Fchown(mFd, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; a file we may write but do not own becomes ours, as it
            // would with any save by rename. Its group is kept where we belong to it.
            if (errno != EPERM) return errno;
            FileSystemCalls::Fchown(mFd, static_cast<uid_t>(-1), old.st_gid);
        }
        return FileSystemCalls::Fchmod(mFd, old.st_mode & 07777) == 0 ? 0 : errno;
    }

    int Sync() { return FileSystemCalls::Fsync(mFd) == 0 ? 0 : errno; }

    // Some file systems (NFS) report a failed write only when the file is closed.
    int Close() {
        int fd = mFd;
        mFd = -1;
        return FileSystemCalls::Close(fd) == 0 ? 0 : errno;
    }

    int RenameOverTarget() {
        if (FileSystemCalls::Rename(mPath.c_str(), mTarget.c_str()) != 0) return errno;
        mRenamed = true;
        return 0;
    }

private:
    // Hidden, and short enough that a long file name still leaves room for the suffix.
    std::string UniqueName() const {
        static std::atomic<unsigned> counter{0};
        size_t slash = mTarget.rfind('/');
        std::string folder = slash == std::string::npos ? "" : mTarget.substr(0, slash + 1);
        std::string name = mTarget.substr(folder.size()).substr(0, 100);
        auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        return folder + "." + name + ".saving-" + std::to_string(::getpid()) + "-" +
               std::to_string(++counter) + "-" + std::to_string(ticks % 1000000);
    }

    std::string mTarget;
    std::string mPath;
    int mFd = -1;
    bool mRenamed = false;
};

// Makes the rename itself durable. The new file is already in place, so a folder that cannot be
// synced (some file systems refuse) is no reason to report the save as failed.
void SyncFolder(const std::string& folder) {
    int fd = FileSystemCalls::Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    FileSystemCalls::Fsync(fd);
    FileSystemCalls::Close(fd);
}

int ReadFully(int fd, char* data, size_t size, size_t& got, const SafeFile::Progress& progress = {}) {
    got = 0;
    while (got < size) {
        if (progress && !progress(got, size)) return ECANCELED;
        ssize_t n = ::read(fd, data + got, std::min(size - got, kStep));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        got += n;
    }
    return 0;
}

// Files whose size is not known in advance (/proc) or that grew since fstat.
int ReadRest(int fd, std::string& bytes) {
    char chunk[1 << 16];
    for (;;) {
        size_t got = 0;
        if (int err = ReadFully(fd, chunk, sizeof chunk, got)) return err;
        bytes.append(chunk, got);
        if (got < sizeof chunk) return 0;
    }
}

// Why a file that was opened cannot be read as a file; empty when it can. Tells its size.
std::string CheckOrdinaryFile(int fd, const std::string& path, struct stat& info) {
    if (::fstat(fd, &info) != 0) return Describe("read", path, errno);
    if (S_ISDIR(info.st_mode)) return Describe("read", path, EISDIR);
    if (!S_ISREG(info.st_mode)) return "Cannot read '" + path + "': it is not an ordinary file";
    return {};
}

// One allocation, sized from the file, however large the file is.
std::string ReadOpenFile(int fd, const std::string& path, std::string& bytes,
                         const SafeFile::Progress& progress) {
    struct stat info;
    if (std::string error = CheckOrdinaryFile(fd, path, info); !error.empty()) return error;
    // Room for the gap of the first edit, in the same allocation: typing the first key in a 100 MB
    // file need not copy it.
    bytes.reserve(info.st_size + info.st_size / 8 + 64);
    PreferHugePages(bytes.data(), bytes.capacity());
    bytes.resize(info.st_size);
    size_t got = 0;
    int err = ReadFully(fd, bytes.data(), bytes.size(), got, progress);
    bytes.resize(got);
    if (!err && got == static_cast<size_t>(info.st_size)) err = ReadRest(fd, bytes);
    return err ? Describe("read", path, err) : std::string();
}

std::string ReadOpenFileInPieces(int fd, const std::string& path, const SafeFile::Take& take,
                                 const SafeFile::Progress& progress, size_t pieceSize) {
    struct stat info;
    if (std::string error = CheckOrdinaryFile(fd, path, info); !error.empty()) return error;
    const uint64_t total = static_cast<uint64_t>(info.st_size);
    std::string buffer(std::max<size_t>(pieceSize, 1), '\0');
    for (uint64_t done = 0;;) {
        if (progress && !progress(done, std::max(total, done))) return Describe("read", path, ECANCELED);
        size_t got = 0;
        if (int err = ReadFully(fd, buffer.data(), buffer.size(), got)) return Describe("read", path, err);
        if (got == 0 || !take(std::string_view(buffer.data(), got))) return {};
        done += got;
    }
}

std::string WriteWhole(const std::string& path, const std::vector<std::string_view>& pieces,
                       const SafeFile::Progress& progress, bool ownerOnly) {
    std::string target = path;
    if (int err = ResolveLinks(target)) return Describe("save", path, err);
    struct stat old;
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Describe("save", path, errno);
    if (exists && S_ISDIR(old.st_mode)) return Describe("save", path, EISDIR);
    if (exists && !S_ISREG(old.st_mode)) return "Cannot save '" + path + "': it is not an ordinary file";

    TempFile temp(target);
    // A new file gets the usual permissions (0666 less the umask); an existing one gets its own
    // mode later, and until then nobody else may read the content. A private file stays 0600.
    int err = temp.Create(exists || ownerOnly ? 0600 : 0666);
    if (!err) err = temp.WriteAll(pieces, progress);
    if (!err && exists) {
        struct stat kept = old;
        if (ownerOnly) kept.st_mode = (old.st_mode & ~07777) | 0600;
        err = temp.KeepOwnerAndMode(kept);
    }
    if (!err) err = temp.Sync();
    if (!err) err = temp.Close();
    if (!err) err = temp.RenameOverTarget();
    if (err) return Describe("save", path, err);
    SyncFolder(FolderOf(target));
    return {};
}

}  // namespace

std::string SafeFile::Write(const std::string& path, std::string_view bytes, const Progress& progress) {
    return Write(path, std::vector<std::string_view>{bytes}, progress);
}

std::string SafeFile::Write(const std::string& path, const std::vector<std::string_view>& pieces,
                            const Progress& progress) {
    return WriteWhole(path, pieces, progress, false);
}

std::string SafeFile::WritePrivate(const std::string& path, std::string_view bytes) {
    return WriteWhole(path, std::vector<std::string_view>{bytes}, {}, true);
}

std::string SafeFile::ReadPieces(const std::string& path, const Take& take, const Progress& progress,
                                 size_t pieceSize) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Describe("read", path, errno);
    std::string error = ReadOpenFileInPieces(fd, path, take, progress, pieceSize);
    ::close(fd);
    return error;
}

std::string SafeFile::ReadAll(const std::string& path, std::string& bytes, const Progress& progress) {
    bytes.clear();
    // Non-blocking, so that opening a named pipe by mistake cannot hang the editor.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Describe("read", path, errno);
    std::string error = ReadOpenFile(fd, path, bytes, progress);
    ::close(fd);
    if (!error.empty()) bytes.clear();
    return error;
}
