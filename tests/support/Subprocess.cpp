#include "Subprocess.h"

#include "components/base/Failure.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&mActions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&mActions); }
    posix_spawn_file_actions_t* Get() { return &mActions; }

private:
    posix_spawn_file_actions_t mActions;
};

// Its own process group, so a Ctrl-C meant for the test program does not reach the servers first and
// make a failure look like a server crash.
int Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions) {
    if (argv.empty()) throw Failure("Nothing to run.");
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0].c_str(), actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) throw Failure("Cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

// The parent of each running process, read from /proc/<pid>/stat (the field after the name, which
// may itself hold spaces and parentheses).
std::multimap<int, int> ChildrenByParent() {
    std::multimap<int, int> children;
    DIR* proc = opendir("/proc");
    if (!proc) return children;
    while (dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string text;
        std::getline(stat, text);
        const size_t close = text.rfind(')');
        if (close == std::string::npos || close + 4 > text.size()) continue;
        const int parent = std::atoi(text.c_str() + close + 4);  // ") S <ppid>"
        children.emplace(parent, pid);
    }
    closedir(proc);
    return children;
}

std::vector<int> Descendants(int pid) {
    const std::multimap<int, int> children = ChildrenByParent();
    std::vector<int> found{pid};
    for (size_t i = 0; i < found.size(); ++i) {
        auto [begin, end] = children.equal_range(found[i]);
        for (auto it = begin; it != end; ++it)
            found.push_back(it->second);
    }
    found.erase(found.begin());
    return found;
}

bool WaitForExit(int pid, int* status, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (true) {
        const int reaped = waitpid(pid, status, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno == ECHILD)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Until their parent has reaped them all: none is left behind as a zombie for init.
void WaitUntilReaped(const std::vector<int>& pids, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (int pid : pids)
        while (kill(pid, 0) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void KillAndReap(int pid) {
    // The sessions a server forked first, while their parent is still there to reap them: once it is
    // gone they would belong to someone else.
    const std::vector<int> sessions = Descendants(pid);
    for (int child : sessions)
        kill(child, SIGKILL);
    WaitUntilReaped(sessions, std::chrono::seconds(1));
    int status = 0;
    kill(pid, SIGTERM);
    if (WaitForExit(pid, &status, std::chrono::seconds(3))) return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// The input goes in an in-memory file rather than a pipe, so a program that does not read it (or
// reads it late) can never block us while we collect its output.
int InputFile(const std::string& input) {
    const int fd = memfd_create("subprocess-input", MFD_CLOEXEC);
    if (fd < 0) throw Failure(std::string("Cannot make an input file: ") + std::strerror(errno));
    for (size_t done = 0; done < input.size();) {
        const ssize_t n = write(fd, input.data() + done, input.size() - done);
        if (n <= 0) {
            close(fd);
            throw Failure(std::string("Cannot write an input file: ") + std::strerror(errno));
        }
        done += n;
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string ReadUntilEnd(int fd, Clock::time_point deadline, bool* timedOut) {
    std::string output;
    char buffer[65536];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            *timedOut = true;
            return output;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return output;
        output.append(buffer, n);
    }
}

}  // namespace

SubprocessResult Subprocess::Run(const std::vector<std::string>& argv, const std::string& input,
                                 int timeoutMs) {
    const int in = InputFile(input);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in);
        throw Failure(std::string("Cannot make a pipe: ") + std::strerror(errno));
    }
    int pid = -1;
    {
        SpawnActions actions;
        posix_spawn_file_actions_adddup2(actions.Get(), in, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(actions.Get(), out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(actions.Get(), out[1], STDERR_FILENO);
        try {
            pid = Spawn(argv, actions.Get());
        } catch (...) {
            close(in), close(out[0]), close(out[1]);
            throw;
        }
    }
    close(in);
    close(out[1]);
    bool timedOut = false;
    SubprocessResult result;
    result.output = ReadUntilEnd(out[0], Clock::now() + std::chrono::milliseconds(timeoutMs), &timedOut);
    close(out[0]);
    if (timedOut) {
        KillAndReap(pid);
        result.output += "\n[killed after " + std::to_string(timeoutMs) + " ms]";
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

Subprocess::Subprocess(const std::vector<std::string>& argv, const std::string& outputFile) {
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) {
        const std::string why = std::strerror(errno);
        if (in >= 0) close(in);
        if (out >= 0) close(out);
        throw Failure("Cannot open " + outputFile + ": " + why);
    }
    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.Get(), in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(actions.Get(), out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.Get(), out, STDERR_FILENO);
    try {
        mPid = Spawn(argv, actions.Get());
    } catch (...) {
        close(in), close(out);
        throw;
    }
    close(in);
    close(out);
}

Subprocess::Subprocess(Subprocess&& other) noexcept : mPid(other.mPid) {
    other.mPid = -1;
}

Subprocess& Subprocess::operator=(Subprocess&& other) noexcept {
    if (this != &other) {
        Stop();
        mPid = other.mPid;
        other.mPid = -1;
    }
    return *this;
}

bool Subprocess::Running() {
    if (mPid <= 0) return false;
    int status = 0;
    const int reaped = waitpid(mPid, &status, WNOHANG);
    if (reaped == 0) return true;
    mPid = -1;
    return false;
}

void Subprocess::Stop() {
    if (mPid <= 0) return;
    KillAndReap(mPid);
    mPid = -1;
}
