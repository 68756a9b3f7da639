#pragma once
// Another local user, for tests of files that only their owner may read: a child process that gives up
// root for the account "nobody" and tries to open a file. The tests run as root, here and in CI.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The account "nobody", looked up before a fork: the test process has threads, so its forked children
// make only system calls.
struct OtherUser {
    uid_t uid = 0;
    gid_t gid = 0;

    // False when this system has no such user.
    bool Find() {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) return false;
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        return true;
    }
    // In a forked child: gives up root for that user, every group included; false when it could not.
    bool Become() const { return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0; }
};

// Whether "nobody" could open path for reading (false also when the file is missing).
inline bool OtherUserCanRead(const std::string& path) {
    OtherUser nobody;
    if (!nobody.Find()) {
        ADD_FAILURE() << "This system has no user \"nobody\" to play another user.";
        return true;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (!nobody.Become()) ::_exit(3);
        const int fd = ::open(path.c_str(), O_RDONLY);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        ADD_FAILURE() << "The other user could not be played (are the tests run as root?).";
        return true;
    }
    return WEXITSTATUS(status) == 0;
}
