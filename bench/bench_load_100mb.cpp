// Opening a 100 MB file: the time until the editor has painted it, against the least any editor must do
// (read the bytes, check they are UTF-8), and the memory it takes beyond what it had before.
#include "BenchChild.h"
#include "BenchFiles.h"
#include "BenchFloor.h"
#include "BenchReport.h"
#include "BenchWindow.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

namespace {

// Opens path in a new tab and waits for the editor's paint; answers the tab.
int32_t OpenInNewTab(bench::BenchWindow& w, const std::string& path, bool& read) {
    w.Window().Commands().Run("new-tab");
    const int32_t tab = w.Window().TabCount();
    read = w.GiveTabFile(tab, path);
    w.Paint();
    return tab;
}

// Says what is wrong when the tab does not show the whole file.
bool ShowsWholeFile(bench::BenchWindow& w, int32_t tab, int paintsBefore) {
    const TextBlock& content = w.Window().Tabs().Document(tab).Text()->Content();
    const char* fault =
        content.Size() != bench::kBigFileBytes                 ? "the tab's text is not the file"
        : content.LineCount() != int64_t(bench::kBigFileLines) ? "the tab's text has the wrong lines"
        : w.EditorLines() != long(bench::kBigFileLines + 1)    ? "the editor does not show every line"
        : w.EditorLength() != long(bench::kBigFileBytes)       ? "the editor does not hold every byte"
        : w.Paints() == paintsBefore                           ? "the editor did not paint"
                                                               : nullptr;
    if (fault) std::fprintf(stderr, "load_100mb: %s\n", fault);
    return !fault;
}

// In a fresh process: the peak memory of opening the file, over the peak the window had before.
int ChildLoad(int argc, char** argv, const std::string& path) {
    QApplication app(argc, argv);
    bench::BenchWindow w;
    w.Paint();
    const double before = bench::PeakRssBytes();
    bool read = false;
    const int paints = w.Paints();
    const int32_t tab = OpenInNewTab(w, path, read);
    const double peak = bench::PeakRssBytes();  // before the checks, which build indexes of their own
    if (!read || !ShowsWholeFile(w, tab, paints)) return 1;
    std::printf("%.0f %.0f\n", before, peak);
    return 0;
}

void ReportMemory(const std::string& path) {
    std::istringstream printed(bench::RunSelf({"--child-load", path}));
    double before = 0, peak = 0;
    if (!(printed >> before >> peak)) {
        std::fprintf(stderr, "load_100mb: the memory run failed\n");
        return;
    }
    const double mb = 1 << 20;
    bench::Report("load_100mb_memory", (peak - before) / mb, "MB peak", "file", bench::kBigFileBytes / mb,
                  "MB", 3, "(whole process " + std::to_string(int(peak / mb)) + " MB)");
}

}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    const std::string path = bench::BigSampleFile();
    if (argc == 3 && std::string(argv[1]) == "--child-load") return ChildLoad(argc, argv, argv[2]);

    QApplication app(argc, argv);
    // Both sides read from the page cache, not one from the disk.
    const std::string warm = bench::ReadWhole(path);
    if (warm.size() != bench::kBigFileBytes || !bench::ValidUtf8(warm)) {
        std::fprintf(stderr, "load_100mb: the sample file is not 100 MB of UTF-8\n");
        return 1;
    }

    bench::BenchWindow w;
    bool read = false;
    int paints = w.Paints();
    const int32_t first = OpenInNewTab(w, path, read);  // also warms the code paths
    if (!read || !ShowsWholeFile(w, first, paints)) return 1;
    w.CloseTab(first);

    const double floor = bench::TimeMs(5, [&] {
        if (!bench::ReadAndCheck(path)) std::fprintf(stderr, "load_100mb: the floor did not read the file\n");
    });
    std::vector<double> ours;
    for (int round = 0; round < 3; ++round) {
        w.Window().Commands().Run("new-tab");
        const int32_t tab = w.Window().TabCount();
        paints = w.Paints();
        const double start = bench::NowMs();
        read = w.GiveTabFile(tab, path);
        w.Paint();
        ours.push_back(bench::NowMs() - start);
        if (!read || !ShowsWholeFile(w, tab, paints)) return 1;
        w.CloseTab(tab);
    }
    bench::Report("load_100mb", bench::Median(ours), "ms", "read+utf8-check", floor, "ms", 3);
    ReportMemory(path);
    return 0;
}
