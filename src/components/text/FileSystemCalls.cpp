#include "components/text/FileSystemCalls.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> gCalls{0};
std::atomic<int> gFailAt{0};
std::atomic<int> gFailError{0};

// True when this call is the one a test asked to fail; errno is then set as the system would.
bool Injected() {
    int call = ++gCalls;
    if (call != gFailAt.load()) return false;
    errno = gFailError.load();
    return true;
}

}  // namespace

int FileSystemCalls::Open(const char* path, int flags, mode_t mode) {
    return Injected() ? -1 : ::open(path, flags, mode);
}

ssize_t FileSystemCalls::Write(int fd, const void* data, size_t size) {
    return Injected() ? -1 : ::write(fd, data, size);
}

int FileSystemCalls::Fsync(int fd) {
    return Injected() ? -1 : ::fsync(fd);
}

int FileSystemCalls::Fchmod(int fd, mode_t mode) {
    return Injected() ? -1 : ::fchmod(fd, mode);
}

int FileSystemCalls::Fchown(int fd, uid_t owner, gid_t group) {
    return Injected() ? -1 : ::fchown(fd, owner, group);
}

int FileSystemCalls::Rename(const char* from, const char* to) {
    return Injected() ? -1 : ::rename(from, to);
}

// A failed close still releases the descriptor, so an injected failure closes it too.
int FileSystemCalls::Close(int fd) {
    if (!Injected()) return ::close(fd);
    int err = errno;
    ::close(fd);
    errno = err;
    return -1;
}

void FileSystemCalls::SetFailAt(int n, int err) {
    gFailAt = n;
    gFailError = err;
    gCalls = 0;
}

int FileSystemCalls::Calls() {
    return gCalls.load();
}
