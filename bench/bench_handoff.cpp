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

int Measure(const Desktop& desktop) {
    const std::string folder = bench::CacheFolder() + "/handoff";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/settings");
    setenv("XDG_CONFIG_HOME", (folder + "/settings").c_str(), 1);
    bench::Child penwick({PENWICK_PROGRAM});
    const std::string shownWindow = bench::SettledWindow(desktop, penwick, "^Penwick$");
    const long window = std::stol(shownWindow);
    Display* display = XOpenDisplay(nullptr);
    if (!display) throw Failure("Cannot open the display " + std::string(std::getenv("DISPLAY")) + ".");
    std::vector<double> shown, ended;
    for (int round = 0; round < kRounds; ++round) {
        const std::string path = folder + "/small-" + std::to_string(round) + ".php";
        bench::WriteWhole(path, "<?php\necho 'small';\n");
        const std::string before = Band(display, window);
        const double start = bench::NowMs();
        // The second Penwick hands its file over and ends while the first is watched from this thread.
        double endedAt = -1;
        std::thread second([&] {
            try {
                if (Subprocess::Run({PENWICK_PROGRAM, path}, {}, 10'000).exitCode == 0)
                    endedAt = bench::NowMs();
            } catch (const Failure&) {
                // not started: endedAt stays unset, and the round fails below
            }
        });
        double shownAt = -1;
        for (const double end = start + 10'000; shownAt < 0 && bench::NowMs() < end; bench::Sleep(2))
            if (Band(display, window) != before) shownAt = bench::NowMs();
        second.join();
        if (shownAt < 0 || endedAt < 0)
            throw Failure("The tab never showed, or the second Penwick failed (round " +
                          std::to_string(round + 1) + ").");
        shown.push_back(shownAt - start);
        ended.push_back(endedAt - start);
        bench::UntilPaintedAndIdle(desktop, penwick, shownWindow, bench::NowMs());
    }
    XCloseDisplay(display);
    char note[64];
    std::snprintf(note, sizeof note, "(the second penwick ended after %.0f ms)", bench::Median(ended));
    bench::ReportAbsolute("handoff", bench::Median(shown), "ms", "goal", kGoalMs, "ms", kGoalMs, note);
    return 0;
}

}  // namespace

int main() {
    return bench::RunOnDesktop("handoff", Measure);
}
