#include "Subprocess.h"

#include "components/base/Failure.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Where the started program's standard input, output and error go.
struct Streams {
    int input = -1, output = -1;  // output takes the error output too
};

bool OnMainThread() {
    return syscall(SYS_gettid) == getpid();
}

// Between fork and exec the child may only make calls that are safe in a copy of a program with threads:
// no memory is allocated, no lock is taken. It takes a process group of its own, so a Ctrl-C meant for
// the test program does not reach the servers first and make a failure look like a server crash, and
// so Stop() reaches whatever it starts in turn. It is killed by the kernel when the thread that started
// it ends: a test program that crashes or is killed (a time limit, kill -9) leaves no display, window
// manager or server behind. That thread is the main thread for every program that runs in the
// background (Subprocess), and for a program run to its end (Run) the thread that waits for that end,
// so neither is killed early.
[[noreturn]] void BecomeProgram(char* const* args, Streams streams, pid_t parent, int report) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the parent died before the line above could take effect
    dup2(streams.input, STDIN_FILENO);
    dup2(streams.output, STDOUT_FILENO);
    dup2(streams.output, STDERR_FILENO);
    execv(args[0], args);
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

int Spawn(const std::vector<std::string>& argv, Streams streams) {
    if (argv.empty()) throw Failure("Nothing to run.");
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The child writes errno here when exec fails; the pipe closes unwritten when exec succeeds.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw Failure("Cannot start " + argv[0] + ": " + std::strerror(errno));
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) BecomeProgram(args.data(), streams, parent, report[1]);
    const int forkError = errno;
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        throw Failure("Cannot start " + argv[0] + ": " + std::strerror(forkError));
    }
    setpgid(pid, pid);  // as the child does: the group is there before anyone signals it
    int execError = 0;
    ssize_t n;
    while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == sizeof execError) {
        waitpid(pid, nullptr, 0);
        throw Failure("Cannot start " + argv[0] + ": " + std::strerror(execError));
    }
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

// Whether the program has ended, leaving it unreaped: until it is reaped its number still names its
// process group, so killing the group cannot reach a stranger that took the number over.
bool Ended(int pid) {
    siginfo_t info{};
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
    return info.si_pid == pid;
}

bool WaitForEnd(int pid, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!Ended(pid)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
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
    kill(pid, SIGTERM);
    if (!WaitForEnd(pid, std::chrono::seconds(3))) kill(pid, SIGKILL);
    // Whatever else is left in its group: a helper it started and did not wait for.
    kill(-pid, SIGKILL);
    int status = 0;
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
    try {
        pid = Spawn(argv, {in, out[1]});
    } catch (...) {
        close(in), close(out[0]), close(out[1]);
        throw;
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
    try {
        if (!OnMainThread())
            throw Failure("Cannot start " + argv.at(0) +
                          " in the background from a thread other than the main one: it would be killed "
                          "when that thread ends.");
        mPid = Spawn(argv, {in, out});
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
    return mPid > 0 && !Ended(mPid);
}

void Subprocess::Stop() {
    if (mPid <= 0) return;
    KillAndReap(mPid);
    mPid = -1;
}
