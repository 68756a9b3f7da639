#pragma once
// What the window benchmarks measure of a program on a desktop of their own (Desktop, from the tests'
// support: Xvfb, openbox, xdotool): its CPU time, its peak memory, and when it is painted and idle. A
// desktop that cannot be driven, or a program that never settles, raises a Failure; RunOnDesktop prints
// its reason under the benchmark's name.
//
// "Painted and idle", the same for every program measured: the program has used less than kQuietCpuMs of
// CPU time (all its threads, /proc/<pid>/stat) during the last kQuietMs, and two dumps of its window
// taken kQuietMs apart (xwd) are the same. A blinking caret costs a tick now and then, well under the
// limit, and paints the same two pictures when they are taken in the same phase of the blink, which the
// poll waits for. The time reported is when the quiet began: the moment after which the program used
// less than kQuietCpuMs, not the moment the quiet was noticed.
#include "BenchFiles.h"
#include "BenchReport.h"
#include "Desktop.h"
#include "components/base/Failure.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

constexpr double kQuietMs = 700;
constexpr double kQuietCpuMs = 25;
// The peer editor the open benchmarks measure beside Penwick.
inline const char* const kGeany = "/usr/bin/geany";

inline void Sleep(double ms) {
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(ms * 1000)));
}

// A program started on the desktop, its output thrown away (it would mix with the benchmark's lines);
// ended when this goes, or with the benchmark should that crash.
class Child {
public:
    explicit Child(const std::vector<std::string>& args)
        : mName(std::filesystem::path(args.at(0)).filename().string()), mProgram(args, "/dev/null") {}

    const std::string& Name() const { return mName; }
    int Pid() const { return mProgram.Pid(); }
    bool Running() { return mProgram.Running(); }

    // CPU time of every thread it ran, those ended too, in milliseconds.
    double CpuMs() const {
        std::ifstream in("/proc/" + std::to_string(Pid()) + "/stat");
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
        std::ifstream status("/proc/" + std::to_string(Pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
        return 0;
    }

private:
    std::string mName;
    Subprocess mProgram;
};

// Milliseconds from startMs until program became painted and idle (above). Raises a Failure when the
// program ended first or was still busy after timeoutMs.
inline double UntilPaintedAndIdle(const Desktop& desktop, Child& program, const std::string& window,
                                  double startMs, double timeoutMs = 300'000) {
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
            const std::string taken = desktop.Dump(window);
            if (taken == picture) return quietSince - startMs;
            picture = taken;
            pictureAt = NowMs();
        }
    }
    if (!program.Running()) throw Failure(program.Name() + " ended before its window was painted and idle.");
    throw Failure(program.Name() + " was not painted and idle after " +
                  std::to_string(int(timeoutMs / 1000)) +
                  " s; the screen: " + desktop.SaveScreenshot("bench-" + program.Name()));
}

// The program's window whose title matches, once it is shown and has settled after starting.
inline std::string SettledWindow(const Desktop& desktop, Child& program, const std::string& titleRegex) {
    const std::string window = desktop.WaitForWindowOf(program.Pid(), titleRegex, std::chrono::seconds(60));
    UntilPaintedAndIdle(desktop, program, window, NowMs());
    return window;
}

// What opening a file on the desktop took: milliseconds from the start until the window was painted and
// idle, and the program's peak memory then.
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
inline OpenFigure OpenTimed(const Desktop& desktop, const std::vector<std::string>& command,
                            const std::string& titleRegex) {
    const double start = NowMs();
    Child program(command);
    const std::string window = desktop.WaitForWindowOf(program.Pid(), titleRegex, std::chrono::seconds(60));
    const double ms = UntilPaintedAndIdle(desktop, program, window, start);
    return {ms, program.PeakBytes()};
}

// Runs a window benchmark's body on a desktop of its own; a Failure (or any other error) is printed under
// the benchmark's name with its reason, and the benchmark ends with 1.
inline int RunOnDesktop(const char* name, const std::function<int(const Desktop&)>& body) {
    try {
        const Desktop desktop("bench");
        return body(desktop);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", name, failure.what());
        return 1;
    }
}

}  // namespace bench
