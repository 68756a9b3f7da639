// Opening the 100 MB, 1.6-million-line file as a user does: the real Penwick program on a desktop of its
// own (Xvfb, openbox), File > Open From Network chosen with the keys, the path typed into the file dialog,
// Enter; timed from Enter until the window is painted and idle (BenchDesktop.h says how that is told).
// Beside geany opening the same file from its command line, timed from its start the same way: its
// figure holds its own start-up too, which the line's note gives on its own. Then the peak memory of
// each (VmHWM, once idle), beside the other.
#include "BenchDesktop.h"
#include "BenchFiles.h"
#include "BenchReport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 3;

// Waits for the program's window and for it to settle after starting; answers the window, or 0.
long StartedWindow(const bench::Child& program, const std::string& title) {
    const long window = bench::Desktop::WaitForWindow(program, title);
    if (window == 0 || bench::Desktop::UntilPaintedAndIdle(program, window, bench::NowMs()) < 0) return 0;
    return window;
}

bench::OpenFigure OpenInPenwick(const std::string& path) {
    bench::FreshDesktopSettings();
    bench::Child penwick({PENWICK_PROGRAM});
    const long window = StartedWindow(penwick, "^Penwick$");
    if (window == 0) return {};
    const std::string id = std::to_string(window);
    bench::Desktop::Activate(window);
    bench::Desktop::Keys("alt+f");
    bench::Desktop::Keys("Return Down Return");  // File > Open > Open From Network
    for (int i = 0; i < 500 && bench::Desktop::ActiveWindow() == id; ++i)
        bench::Sleep(20);
    bench::Sleep(300);  // the dialog lists the folder it shows first
    bench::Desktop::Type(path);
    bench::Sleep(300);
    const std::string before = bench::Desktop::Picture(window);
    const double start = bench::NowMs();
    bench::Desktop::Keys("Return");
    bench::OpenFigure figure{bench::Desktop::UntilPaintedAndIdle(penwick, window, start),
                             penwick.PeakBytes()};
    if (bench::Desktop::Picture(window) == before) {
        std::fprintf(stderr, "open_100mb_user: Penwick's window did not change\n");
        return {};
    }
    return figure;
}

bench::OpenFigure OpenInGeany(const std::vector<std::string>& files, const std::string& title) {
    const std::string config = bench::FreshDesktopSettings() + "/geany";
    std::vector<std::string> args{"geany", "--new-instance", "--no-session", "--config=" + config};
    args.insert(args.end(), files.begin(), files.end());
    return bench::OpenTimed(args, title);
}

}  // namespace

int main() {
    const std::string path = bench::UserSampleFile();
    if (bench::ReadWhole(path).size() != bench::kBigFileBytes) return 1;  // both from the page cache
    setenv("QT_QPA_PLATFORM", "xcb", 1);  // the real window system, not the offscreen one of the others
    bench::Desktop desktop;
    if (!desktop.Ready()) {
        std::fprintf(stderr, "open_100mb_user: no Xvfb and openbox desktop\n");
        return 1;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    std::vector<double> ours, theirs, startup, oursPeak, theirsPeak;
    for (int round = 0; round < kRounds; ++round) {
        const bench::OpenFigure penwick = OpenInPenwick(path);
        const bench::OpenFigure geany = OpenInGeany({path}, name);
        const bench::OpenFigure empty = OpenInGeany({}, "Geany");
        if (penwick.ms < 0 || geany.ms < 0 || empty.ms < 0) {
            std::fprintf(stderr, "open_100mb_user: a program never became idle (round %d)\n", round + 1);
            return 1;
        }
        ours.push_back(penwick.ms);
        theirs.push_back(geany.ms);
        startup.push_back(empty.ms);
        oursPeak.push_back(penwick.peakBytes / 1e6);
        theirsPeak.push_back(geany.peakBytes / 1e6);
    }
    char note[64];
    std::snprintf(note, sizeof note, "(geany's start-up alone %.0f ms)", bench::Median(startup));
    bench::Report("open_100mb_user", bench::Median(ours), "ms", "geany", bench::Median(theirs), "ms", 0.6,
                  note);
    bench::Report("open_100mb_user_memory", bench::Median(oursPeak), "MB peak", "geany",
                  bench::Median(theirsPeak), "MB peak", 1);
    return 0;
}
