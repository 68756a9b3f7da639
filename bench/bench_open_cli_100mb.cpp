// Opening the 100 MB, 1.6-million-line file from the command line, `penwick big.txt`, timed from the
// start of the process until its window is painted and idle (BenchDesktop.h says how that is told), beside
// `geany big.txt` started and timed the same way in the same run, each on a desktop of the benchmark's own
// (Xvfb, openbox). Then the peak memory of each (VmHWM, once idle), beside the other.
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

}  // namespace

int main() {
    const std::string path = bench::UserSampleFile();
    if (bench::ReadWhole(path).size() != bench::kBigFileBytes) return 1;  // both from the page cache
    setenv("QT_QPA_PLATFORM", "xcb", 1);  // the real window system, not the offscreen one of the others
    bench::Desktop desktop;
    if (!desktop.Ready()) {
        std::fprintf(stderr, "open_cli_100mb: no Xvfb and openbox desktop\n");
        return 1;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    std::vector<double> ours, theirs, oursPeak, theirsPeak;
    for (int round = 0; round < kRounds; ++round) {
        bench::FreshDesktopSettings();
        const bench::OpenFigure penwick = bench::OpenTimed({PENWICK_PROGRAM, path}, "^Penwick$");
        const std::string config = bench::FreshDesktopSettings() + "/geany";
        const bench::OpenFigure geany =
            bench::OpenTimed({"geany", "--new-instance", "--no-session", "--config=" + config, path}, name);
        if (penwick.ms < 0 || geany.ms < 0) {
            std::fprintf(stderr, "open_cli_100mb: a program never became idle (round %d)\n", round + 1);
            return 1;
        }
        ours.push_back(penwick.ms);
        theirs.push_back(geany.ms);
        oursPeak.push_back(penwick.peakBytes / 1e6);
        theirsPeak.push_back(geany.peakBytes / 1e6);
    }
    bench::Report("open_cli_100mb", bench::Median(ours), "ms", "geany", bench::Median(theirs), "ms", 0.6);
    bench::Report("open_cli_100mb_memory", bench::Median(oursPeak), "MB peak", "geany",
                  bench::Median(theirsPeak), "MB peak", 1);
    return 0;
}
