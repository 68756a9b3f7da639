#pragma once
// The system calls SafeFile makes to write a file, in one place so that tests can make any of them fail
// and check that a failed save never costs the user the old file.
#include <sys/types.h>

class FileSystemCalls {
public:
    static int Open(const char* path, int flags, mode_t mode = 0);
    static ssize_t Write(int fd, const void* data, size_t size);
    static int Fsync(int fd);
    static int Fchmod(int fd, mode_t mode);
    static int Fchown(int fd, uid_t owner, gid_t group);
    static int Rename(const char* from, const char* to);
    static int Close(int fd);

    // Test hook: the n-th call from now on (counting from 1) fails with errno err; n = 0 turns it off.
    static void SetFailAt(int n, int err);
    // Calls made since the last SetFailAt.
    static int Calls();
};
