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
constexpr const char* kName = "open_100mb_user";

bench::OpenFigure OpenInPenwick(const Desktop& desktop, const std::string& path) {
    bench::FreshDesktopSettings();
    bench::Child penwick({PENWICK_PROGRAM});
    const std::string window = bench::SettledWindow(desktop, penwick, "^Penwick$");
    desktop.Activate(window);
    desktop.Key("alt+f", 30);
    desktop.Key("Return Down Return", 30);  // File > Open > Open From Network
    if (!WaitUntil([&] { return desktop.ActiveWindow() != window; }))
        throw Failure("The file dialog did not come up.");
    bench::Sleep(300);  // the dialog lists the folder it shows first
    desktop.Type(path, 5);
    bench::Sleep(300);
    const std::string before = desktop.Dump(window);
    const double start = bench::NowMs();
    desktop.Key("Return", 30);
    const bench::OpenFigure figure{bench::UntilPaintedAndIdle(desktop, penwick, window, start),
                                   penwick.PeakBytes()};
    if (desktop.Dump(window) == before) throw Failure("Penwick's window did not change.");
    return figure;
}

bench::OpenFigure OpenInGeany(const Desktop& desktop, const std::vector<std::string>& files,
                              const std::string& title) {
    const std::string config = bench::FreshDesktopSettings() + "/geany";
    std::vector<std::string> args{bench::kGeany, "--new-instance", "--no-session", "--config=" + config};
    args.insert(args.end(), files.begin(), files.end());
    return bench::OpenTimed(desktop, args, title);
}

int Measure(const Desktop& desktop, const std::string& path) {
    RequireProgram(bench::kGeany, "geany");
    const std::string name = std::filesystem::path(path).filename().string();
    std::vector<double> ours, theirs, startup, oursPeak, theirsPeak;
    for (int round = 0; round < kRounds; ++round) {
        const bench::OpenFigure penwick = OpenInPenwick(desktop, path);
        const bench::OpenFigure geany = OpenInGeany(desktop, {path}, name);
        const bench::OpenFigure empty = OpenInGeany(desktop, {}, "Geany");
        ours.push_back(penwick.ms);
        theirs.push_back(geany.ms);
        startup.push_back(empty.ms);
        oursPeak.push_back(penwick.peakBytes / 1e6);
        theirsPeak.push_back(geany.peakBytes / 1e6);
    }
    char note[64];
    std::snprintf(note, sizeof note, "(geany's start-up alone %.0f ms)", bench::Median(startup));
    bench::Report(kName, bench::Median(ours), "ms", "geany", bench::Median(theirs), "ms", 0.6, note);
    bench::Report("open_100mb_user_memory", bench::Median(oursPeak), "MB peak", "geany",
                  bench::Median(theirsPeak), "MB peak", 1);
    return 0;
}

}  // namespace

int main() {
    const std::string path = bench::UserSampleFile();
    if (bench::ReadWhole(path).size() != bench::kBigFileBytes) return 1;  // both from the page cache
    return bench::RunOnDesktop(kName, [&](const Desktop& desktop) { return Measure(desktop, path); });
}
