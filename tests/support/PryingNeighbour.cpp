/*
 * Runs a forked child as nobody that opens files as they appear in a folder and later hands back
 * their bytes. Three pipes join it to the test: ready brings one byte once the child watches or
 * has failed, stop asks it to finish, result brings the contents. Having forked, the constructor
 * waits for the ready byte, so files made afterwards meet a standing watch. Stop collects the
 * report once; the destructor kills a child that was never stopped.
 */
#include "PryingNeighbour.h"

#include "OtherUser.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>

namespace {

const uint32_t kAppearing = IN_CREATE | IN_MOVED_TO;
const int kMostFolders = 256;
const int kMostFiles = 1024;

// The child is a copy of a process that may run other threads: it allocates nothing, it only makes
// system calls over fixed tables.
// folder/name into path; false when it does not fit.
bool Join(char (&path)[PATH_MAX], const char* folder, const char* name) {
    const size_t folderLength = std::strlen(folder), nameLength = std::strlen(name);
    // The 1 is for the slash, and >= leaves room for the ending zero: with a PATH_MAX of 4096, a
    // folder of 4000 characters takes a name of 94 but not of 95.
    if (folderLength + 1 + nameLength >= PATH_MAX) return false;
    std::memcpy(path, folder, folderLength);
    path[folderLength] = '/';
    std::memcpy(path + folderLength + 1, name, nameLength + 1);
    return true;
}

struct Prier {
    int inotify = -1;
    char folders[kMostFolders][PATH_MAX] = {};  // by watch descriptor
    int files[kMostFiles] = {};
    int fileCount = 0;

    void Open(const char* path) {
        // O_NONBLOCK keeps a FIFO without a writer from holding the child here.
        const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        if (fileCount < kMostFiles)
            files[fileCount++] = fd;
        else
            ::close(fd);
    }

    void Watch(const char* folder) {
        // The watch goes in before the listing, so a file made between the two is not missed; one
        // seen both ways is opened twice and its bytes come twice in the report.
        const int wd = ::inotify_add_watch(inotify, folder, kAppearing | IN_ONLYDIR);
        if (wd < 0 || wd >= kMostFolders) return;
        std::snprintf(folders[wd], PATH_MAX, "%s", folder);
        // What appeared in it before the watch did is opened too.
        DIR* listing = ::opendir(folder);
        if (!listing) return;
        while (const dirent* entry = ::readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            char path[PATH_MAX];
            if (!Join(path, folder, entry->d_name)) continue;
            if (entry->d_type == DT_DIR)
                Watch(path);
            else
                Open(path);
        }
        ::closedir(listing);
    }

    void TakeEvents() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(inotify, buffer, sizeof buffer);
            if (length <= 0) return;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Moves on before any continue, or a skipped event would be read again forever.
                // len counts the name's padding: a 16-byte header and "a.txt" padded to 16 move at
                // by 32.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || event->wd < 0 || event->wd >= kMostFolders) continue;
                char path[PATH_MAX];
                if (!Join(path, folders[event->wd], event->name)) continue;
                if (event->mask & IN_ISDIR)
                    Watch(path);
                else
                    Open(path);
            }
        }
    }

    // Everything each kept descriptor reads now, from the file's start.
    void Report(int out) {
        char buffer[64 * 1024];
        for (int i = 0; i < fileCount; ++i) {
            ssize_t length;
            for (off_t at = 0; (length = ::pread(files[i], buffer, sizeof buffer, at)) > 0; at += length)
                for (ssize_t written = 0, n; written < length; written += n)
                    if ((n = ::write(out, buffer + written, static_cast<size_t>(length - written))) <= 0)
                        return;
        }
    }
};

[[noreturn]] void Pry(const char* folder, const OtherUser& other, int ready, int stop, int result) {
    static Prier prier;
    const bool nobody = other.Become();
    prier.inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Become has run by now, so the kernel checks the folder against nobody's rights. This folder
    // is not listed: files already in it are not opened.
    const int wd = nobody && prier.inotify >= 0 ? ::inotify_add_watch(prier.inotify, folder, kAppearing) : -1;
    if (wd < 0 || wd >= kMostFolders) {
        (void)!::write(ready, "E", 1);
        ::_exit(1);
    }
    std::snprintf(prier.folders[wd], PATH_MAX, "%s", folder);
    (void)!::write(ready, "R", 1);
    pollfd watched[2] = {{prier.inotify, POLLIN, 0}, {stop, POLLIN, 0}};
    while (::poll(watched, 2, -1) >= 0 || errno == EINTR) {
        prier.TakeEvents();
        // A byte on stop and the closing of its other end both set revents, so either ends the
        // wait.
        if (watched[1].revents) break;
    }
    // Takes the events that came between the last read and the stop byte.
    prier.TakeEvents();
    prier.Report(result);
    ::_exit(0);
}

}  // namespace

PryingNeighbour::PryingNeighbour(const std::string& folder) {
    OtherUser nobody;
    if (!nobody.Find() || ::geteuid() != 0) return;
    int ready[2], stop[2], result[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(stop, O_CLOEXEC) != 0 || ::pipe2(result, O_CLOEXEC) != 0) return;
    mChild = ::fork();
    if (mChild == 0) {
        ::close(ready[0]);
        ::close(stop[1]);
        ::close(result[0]);
        Pry(folder.c_str(), nobody, ready[1], stop[0], result[1]);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    ::close(result[1]);
    mStop = stop[1];
    mResult = result[0];
    char answer = 0;
    mWatching = mChild > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'R';
    ::close(ready[0]);
}

PryingNeighbour::~PryingNeighbour() {
    if (mChild > 0) {
        ::kill(mChild, SIGKILL);
        ::waitpid(mChild, nullptr, 0);
    }
    if (mStop >= 0) ::close(mStop);
    if (mResult >= 0) ::close(mResult);
}

std::string PryingNeighbour::Stop() {
    std::string got;
    if (mChild <= 0) return got;
    (void)!::write(mStop, "S", 1);
    char buffer[64 * 1024];
    // Reads to the end before waiting: a report larger than the pipe holds would block the child
    // in write, and waitpid would never return.
    for (ssize_t length; (length = ::read(mResult, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<size_t>(length));
    ::waitpid(mChild, nullptr, 0);
    // A second Stop now returns an empty string, and the destructor does not signal a process
    // number that may be in use again.
    mChild = -1;
    return got;
}
