#include "components/data/DataFolder.h"

#include "components/base/Failure.h"
#include "components/text/AsciiCase.h"
#include "components/text/FileSystemCalls.h"
#include "components/text/MemoryAdvice.h"
#include "components/text/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kHeadBytes = 4096;
constexpr int kLockAttempts = 1000;

[[noreturn]] void Fail(const std::string& action, const std::string& path, int err) {
    throw Failure("Cannot " + action + " '" + path + "': " + std::strerror(err) + ".");
}

FileStamp StampOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size,
            info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// An open file, or folder, that this process may hold locked. Once locked, it is checked to be still
// the one its path names: a writer that held the lock before may have renamed a new file over it.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : mPath(path) {
        mFd = FileSystemCalls::Open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (mFd < 0) Fail("open", path, errno);
    }
    ~OpenFile() { FileSystemCalls::Close(mFd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // False when the path names another file by the time the lock is held.
    bool Lock() const {
        while (::flock(mFd, LOCK_EX) != 0)
            if (errno != EINTR) Fail("lock", mPath, errno);
        struct stat now;
        if (::stat(mPath.c_str(), &now) != 0) Fail("open", mPath, errno);
        FileStamp mine = Stamp();
        return now.st_dev == mine.device && now.st_ino == mine.inode;
    }

    FileStamp Stamp() const {
        struct stat info;
        if (::fstat(mFd, &info) != 0) Fail("read", mPath, errno);
        return StampOf(info);
    }

    // The first `limit` bytes, or all of them, in one allocation sized from the file and backed by huge
    // pages where it is large: touching fresh memory, not copying, is most of what reading a big table
    // costs, so the bytes are never moved to a larger buffer.
    std::string Read(size_t limit = SIZE_MAX) const {
        const size_t expected = std::min<size_t>(limit, std::max<off_t>(Stamp().size, 0));
        std::string bytes;
        bytes.reserve(expected);
        PreferHugePages(bytes.data(), bytes.capacity());
        bytes.resize(expected);
        bytes.resize(ReadAt(bytes.data(), expected, 0));
        // A file that grew since fstat (written by some other program meanwhile) is read on to its end.
        char more[65536];
        while (bytes.size() < limit) {
            size_t n = ReadAt(more, std::min(sizeof more, limit - bytes.size()), bytes.size());
            if (n == 0) break;
            bytes.append(more, n);
        }
        return bytes;
    }

private:
    // Up to `size` bytes from `offset`; fewer only at the end of the file.
    size_t ReadAt(char* data, size_t size, size_t offset) const {
        size_t got = 0;
        while (got < size) {
            ssize_t n = ::pread(mFd, data + got, size - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Fail("read", mPath, errno);
            if (n == 0) break;
            got += n;
        }
        return got;
    }

    std::string mPath;
    int mFd = -1;
};

// Opens and locks a file, following it when another writer renames a new one over it meanwhile.
std::unique_ptr<OpenFile> LockFile(const std::string& path) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        auto file = std::make_unique<OpenFile>(path);
        if (file->Lock()) return file;
    }
    Fail("lock", path, EAGAIN);
}

std::shared_ptr<TableData> ParseFile(const OpenFile& file, const std::string& path) {
    FileStamp stamp = file.Stamp();
    auto bytes = std::make_shared<const std::string>(file.Read());
    auto table = std::make_shared<TableData>(TableFile::Parse(std::move(bytes), NameOf(path)));
    table->stamp = stamp;
    return table;
}

// Whether the snapshot still is what the file holds: the same file, and no writer since.
bool StillCurrent(const OpenFile& file, const TableData& snapshot, const std::string& path) {
    if (file.Stamp() != snapshot.stamp) return false;
    TableSchema schema;
    uint64_t generation = 0;
    size_t headLength = 0, rowCount = 0;
    std::string head = file.Read(kHeadBytes);
    bool complete = TableFile::ParseHead(head, NameOf(path), schema, generation, headLength, rowCount);
    return complete && generation == snapshot.generation;
}

}  // namespace

DataFolder::DataFolder(const std::string& path) : mPath(path) {
    if (path.empty()) throw Failure("No data folder was given.");
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw Failure("The data folder '" + path + "' does not exist.");
    while (mPath.size() > 1 && mPath.back() == '/')
        mPath.pop_back();
}

std::string DataFolder::NewTablePath(std::string_view table) const {
    if (!TableSchema::IsName(table)) throw Failure("'" + std::string(table) + "' is not a table name.");
    return mPath + "/" + std::string(table) + ".dat";
}

std::string DataFolder::FindTable(std::string_view table) const {
    std::string exact = NewTablePath(table);
    struct stat info;
    if (::stat(exact.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return exact;
    std::string wanted = std::string(table) + ".dat", found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(mPath, error)) {
        std::string name = entry.path().filename().string();
        if (!SameIgnoringCase(name, wanted) || !entry.is_regular_file(error)) continue;
        if (!found.empty())
            throw Failure("The data folder holds more than one file for the table " + std::string(table) +
                          ".");
        found = entry.path().string();
    }
    return found;
}

std::shared_ptr<const TableData> DataFolder::Read(const std::string& file) const {
    return ParseFile(OpenFile(file), file);
}

void DataFolder::Create(std::string_view table, const TableData& data) const {
    auto folder = LockFile(mPath);
    if (!FindTable(table).empty()) throw Failure("The table " + std::string(table) + " exists already.");
    std::string error = SafeFile::Write(NewTablePath(table), TableFile::Write(data));
    if (!error.empty()) throw Failure(error);
}

void DataFolder::Change(const std::string& file, std::shared_ptr<const TableData>& snapshot,
                        const std::function<bool(TableData&)>& change) const {
    auto locked = LockFile(file);
    if (!snapshot || !StillCurrent(*locked, *snapshot, file)) snapshot = ParseFile(*locked, file);
    auto next = std::make_shared<TableData>(*snapshot);
    if (!change(*next)) return;
    next->generation = snapshot->generation + 1;
    std::string formatted;
    std::string error = SafeFile::Write(file, TableFile::WritePieces(*next, formatted));
    if (!error.empty()) throw Failure(error);
    // Read while this writer's file is surely in place; if another writer has replaced it already,
    // the generation tells the next change to read it again.
    struct stat info;
    next->stamp = ::stat(file.c_str(), &info) == 0 ? StampOf(info) : FileStamp();
    snapshot = next;
}
