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
constexpr const char* kName = "open_cli_100mb";

int Measure(const Desktop& desktop, const std::string& path) {
    RequireProgram(bench::kGeany, "geany");
    const std::string name = std::filesystem::path(path).filename().string();
    std::vector<double> ours, theirs, oursPeak, theirsPeak;
    for (int round = 0; round < kRounds; ++round) {
        bench::FreshDesktopSettings();
        const bench::OpenFigure penwick = bench::OpenTimed(desktop, {PENWICK_PROGRAM, path}, "^Penwick$");
        const std::string config = bench::FreshDesktopSettings() + "/geany";
        const bench::OpenFigure geany = bench::OpenTimed(
            desktop, {bench::kGeany, "--new-instance", "--no-session", "--config=" + config, path}, name);
        ours.push_back(penwick.ms);
        theirs.push_back(geany.ms);
        oursPeak.push_back(penwick.peakBytes / 1e6);
        theirsPeak.push_back(geany.peakBytes / 1e6);
    }
    bench::Report(kName, bench::Median(ours), "ms", "geany", bench::Median(theirs), "ms", 0.6);
    bench::Report("open_cli_100mb_memory", bench::Median(oursPeak), "MB peak", "geany",
                  bench::Median(theirsPeak), "MB peak", 1);
    return 0;
}

}  // namespace

int main() {
    const std::string path = bench::UserSampleFile();
    if (bench::ReadWhole(path).size() != bench::kBigFileBytes) return 1;  // both from the page cache
    return bench::RunOnDesktop(kName, [&](const Desktop& desktop) { return Measure(desktop, path); });
}
