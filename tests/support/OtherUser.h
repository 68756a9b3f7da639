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

// Whether "nobody" could open path for reading (false also when the file is missing).
inline bool OtherUserCanRead(const std::string& path) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
        ADD_FAILURE() << "This system has no user \"nobody\" to play another user.";
        return true;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(3);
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
