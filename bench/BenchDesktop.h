#pragma once
// A desktop of the benchmark's own, for timing programs the way a user meets them: a virtual display
// (Xvfb) with a window manager (openbox), programs started on it with their real windows, keys typed with
// xdotool, and the probes that tell when a program is done: its CPU time, its peak memory, and pictures
// of its window.
//
// "Painted and idle", the same for every program measured: the program has used less than kQuietCpuMs of
// CPU time (all its threads, /proc/<pid>/stat) during the last kQuietMs, and two pictures of its window
// taken kQuietMs apart (xwd) are the same. A blinking caret costs a tick now and then, well under the
// limit, and paints the same two pictures when they are taken in the same phase of the blink, which the
// poll waits for. The time reported is when the quiet began: the moment after which the program used
// less than kQuietCpuMs, not the moment the quiet was noticed.
#include "BenchChild.h"
#include "BenchFiles.h"
#include "BenchReport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

constexpr double kQuietMs = 700;
constexpr double kQuietCpuMs = 25;

// A started program; ended (SIGTERM, then SIGKILL) when this goes.
class Child {
public:
    Child() = default;
    explicit Child(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The programs' chatter would mix with the benchmark's lines.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) mPid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    Child(Child&& other) noexcept : mPid(std::exchange(other.mPid, 0)) {}
    Child& operator=(Child&& other) noexcept {
        Stop();
        mPid = std::exchange(other.mPid, 0);
        return *this;
    }
    ~Child() { Stop(); }

    pid_t Pid() const { return mPid; }
    bool Running() const { return mPid > 0 && kill(mPid, 0) == 0; }

    // CPU time of every thread it ran, those ended too, in milliseconds.
    double CpuMs() const {
        std::ifstream in("/proc/" + std::to_string(mPid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string skip;
        for (int i = 3; i < 14; ++i)
            fields >> skip;
        double user = 0, system = 0;
        fields >> user >> system;
        return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    // Peak resident memory (VmHWM), in bytes.
    double PeakBytes() const {
        std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
        return 0;
    }

    void Stop() {
        if (mPid <= 0) return;
        kill(mPid, SIGTERM);
        for (int i = 0; i < 100 && waitpid(mPid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (kill(mPid, SIGKILL) == 0) waitpid(mPid, nullptr, 0);
        mPid = 0;
    }

private:
    pid_t mPid = 0;
};

// What a shell command printed, without the last line break.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

inline std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline void Sleep(double ms) {
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(ms * 1000)));
}

// Xvfb and openbox; DISPLAY names them for this process and every program it starts from then on.
class Desktop {
public:
    Desktop() {
        // Xvfb picks a free display and writes its number to this file once it accepts clients.
        const std::string numberFile = CacheFolder() + "/display-" + std::to_string(getpid());
        std::remove(numberFile.c_str());
        mServer =
            Child({"sh", "-c",
                   "exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>" + Quoted(numberFile)});
        for (int i = 0; i < 500 && mDisplay.empty(); ++i) {
            Sleep(20);
            std::ifstream in(numberFile);
            const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Whole once the line has ended: ":1" read from a half-written ":12" is another desktop.
            if (!written.empty() && written.back() == '\n')
                mDisplay = ":" + written.substr(0, written.size() - 1);
        }
        std::remove(numberFile.c_str());
        if (mDisplay.empty()) return;
        setenv("DISPLAY", mDisplay.c_str(), 1);
        mWindowManager = Child({"openbox", "--sm-disable"});
        // The window manager has started once it names itself on the root window.
        for (int i = 0; i < 500 && Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find('#') ==
                                       std::string::npos;
             ++i)
            Sleep(20);
    }

    bool Ready() const { return !mDisplay.empty() && mWindowManager.Running(); }

    // The first visible window of the program whose title contains title; 0 when none came in time.
    static long WaitForWindow(const Child& program, const std::string& title, double timeoutMs = 60'000) {
        const std::string command = "xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) +
                                    " --name " + Quoted(title) + " 2>/dev/null | head -n 1";
        for (const double end = NowMs() + timeoutMs; NowMs() < end; Sleep(20)) {
            const std::string window = Output(command);
            if (!window.empty()) return std::stol(window);
        }
        return 0;
    }

    static std::string ActiveWindow() { return Output("xdotool getactivewindow 2>/dev/null"); }
    // Gives the window the keyboard, as clicking it would.
    static void Activate(long window) { Run("xdotool windowactivate --sync " + std::to_string(window)); }
    static void Keys(const std::string& keys) { Run("xdotool key --delay 30 " + keys); }
    static void Type(const std::string& text) { Run("xdotool type --delay 5 " + Quoted(text)); }
    // A checksum of what the window shows now.
    static std::string Picture(long window) {
        return Output("xwd -silent -id " + std::to_string(window) + " | md5sum");
    }

    // Milliseconds from startMs until program became painted and idle (above), or -1 after timeoutMs.
    static double UntilPaintedAndIdle(const Child& program, long window, double startMs,
                                      double timeoutMs = 300'000) {
        struct Sample {
            double at, cpu;
        };
        std::vector<Sample> samples;
        std::string picture;
        double pictureAt = 0;
        for (const double end = startMs + timeoutMs; NowMs() < end && program.Running(); Sleep(10)) {
            samples.push_back({NowMs(), program.CpuMs()});
            const Sample& now = samples.back();
            // The quiet began at the earliest sample after which less than the limit was used.
            size_t first = samples.size() - 1;
            while (first > 0 && now.cpu - samples[first - 1].cpu < kQuietCpuMs)
                --first;
            const double quietSince = samples[first].at;
            if (now.at - quietSince < kQuietMs) {
                picture.clear();
                continue;
            }
            if (picture.empty() || now.at - pictureAt >= kQuietMs) {
                const std::string taken = Picture(window);
                if (taken == picture) return quietSince - startMs;
                picture = taken;
                pictureAt = NowMs();
            }
        }
        return -1;
    }

private:
    static void Run(const std::string& command) {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    }

    Child mServer;
    Child mWindowManager;
    std::string mDisplay;
};

// What opening a file on the desktop took: milliseconds from the start until the window was painted and
// idle (-1 when it never was), and the program's peak memory then.
struct OpenFigure {
    double ms = -1;
    double peakBytes = 0;
};

// A settings folder of its own for each program started: nothing of the user's setup, no remembered
// session, the same start every round. Answers the folder.
inline std::string FreshDesktopSettings() {
    const std::string folder = CacheFolder() + "/desktop-settings";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    return folder;
}

// Starts command and times it until its window, found by title, is painted and idle.
inline OpenFigure OpenTimed(const std::vector<std::string>& command, const std::string& title) {
    const double start = NowMs();
    Child program(command);
    const long window = Desktop::WaitForWindow(program, title);
    if (window == 0) return {};
    return {Desktop::UntilPaintedAndIdle(program, window, start), program.PeakBytes()};
}

}  // namespace bench
