// A second `penwick small.php` while Penwick runs: from starting the second process until the file's tab
// shows in the running window, on a desktop of the benchmark's own (Xvfb, openbox). The strip is watched
// with the X server's own pictures of the window's top band (menu and tab strip, where the caret never
// blinks), taken every few milliseconds. A user should see the tab within 150 ms.
#include "BenchDesktop.h"
#include "BenchFiles.h"
#include "BenchReport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 9;
constexpr double kGoalMs = 150;
constexpr int kBandHeight = 60;  // the menu bar and the tab strip

// The window's top band as the X server has it now.
std::string Band(Display* display, long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, static_cast<Window>(window), &attributes)) return {};
    XImage* image = XGetImage(display, static_cast<Window>(window), 0, 0, attributes.width, kBandHeight,
                              AllPlanes, ZPixmap);
    if (!image) return {};
    std::string pixels(image->data, static_cast<size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return pixels;
}

// Starts the program and waits for its end; answers its exit code, -1 when it could not run or was still
// running after ten seconds (it is ended then).
int Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    for (const double end = bench::NowMs() + 10'000; waitpid(pid, &status, WNOHANG) == 0; bench::Sleep(2))
        if (bench::NowMs() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    bench::Desktop desktop;
    if (!desktop.Ready()) {
        std::fprintf(stderr, "handoff: no Xvfb and openbox desktop\n");
        return 1;
    }
    const std::string folder = bench::CacheFolder() + "/handoff";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/settings");
    setenv("XDG_CONFIG_HOME", (folder + "/settings").c_str(), 1);
    bench::Child penwick({PENWICK_PROGRAM});
    const long window = bench::Desktop::WaitForWindow(penwick, "^Penwick$");
    if (window == 0 || bench::Desktop::UntilPaintedAndIdle(penwick, window, bench::NowMs()) < 0) {
        std::fprintf(stderr, "handoff: Penwick did not start\n");
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    std::vector<double> shown, ended;
    for (int round = 0; round < kRounds; ++round) {
        const std::string path = folder + "/small-" + std::to_string(round) + ".php";
        bench::WriteWhole(path, "<?php\necho 'small';\n");
        const std::string before = Band(display, window);
        const double start = bench::NowMs();
        // The second Penwick hands its file over and ends while the first is watched from this thread.
        double endedAt = -1;
        std::thread second([&] {
            if (Run({PENWICK_PROGRAM, path}) == 0) endedAt = bench::NowMs();
        });
        double shownAt = -1;
        for (const double end = start + 10'000; shownAt < 0 && bench::NowMs() < end; bench::Sleep(2))
            if (Band(display, window) != before) shownAt = bench::NowMs();
        second.join();
        if (shownAt < 0 || endedAt < 0) {
            std::fprintf(stderr, "handoff: the tab never showed, or the second Penwick failed (round %d)\n",
                         round + 1);
            return 1;
        }
        shown.push_back(shownAt - start);
        ended.push_back(endedAt - start);
        bench::Desktop::UntilPaintedAndIdle(penwick, window, bench::NowMs());
    }
    XCloseDisplay(display);
    char note[64];
    std::snprintf(note, sizeof note, "(the second penwick ended after %.0f ms)", bench::Median(ended));
    bench::ReportAbsolute("handoff", bench::Median(shown), "ms", "goal", kGoalMs, "ms", kGoalMs, note);
    return 0;
}
