#pragma once
// Closes a local folder to new files while the files in it stay writable, as a web host does with a site's
// folder: no new file may be made there, nor one renamed into it. The test servers run as the user running
// the tests; root passes every permission, so for root the folder gets the immutable flag (ext4 and most
// local file systems), for anyone else its write permission goes. Undone when the object goes.
// Locking a file the same way makes it one that may not be written either.
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class ClosedToNewFiles {
public:
    explicit ClosedToNewFiles(std::string path) : mPath(std::move(path)) { mClosed = Set(true); }
    ~ClosedToNewFiles() {
        if (mClosed) Set(false);
    }
    ClosedToNewFiles(const ClosedToNewFiles&) = delete;
    ClosedToNewFiles& operator=(const ClosedToNewFiles&) = delete;
    // False when the file system would not take the flag: the test cannot run here.
    bool Closed() const { return mClosed; }

private:
    bool Set(bool closed) {
        struct stat status {};
        if (::stat(mPath.c_str(), &status) != 0) return false;
        if (::geteuid() != 0) {
            const mode_t writable = S_ISDIR(status.st_mode) ? 0700 : 0600;
            return ::chmod(mPath.c_str(), closed ? (status.st_mode & 07555) : (status.st_mode | writable)) ==
                   0;
        }
        const int fd = ::open(mPath.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = closed ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::string mPath;
    bool mClosed = false;
};
