// Opening a 100 MB file the way the user does (OpenIntoTab, the file read off the window's thread) until
// the editor has painted it, against the least any editor must do; and saving it unchanged
// (TabDocument::Save: temporary file, sync, rename), against copying the file with cp and syncing the copy.
#include "BenchFloor.h"
#include "BenchReport.h"
#include "BenchWindow.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    const std::string sample = bench::BigSampleFile();
    const std::string path = bench::CacheFolder() + "/open-save-100mb.php";
    const std::string copy = bench::CacheFolder() + "/open-save-100mb-copy.php";
    std::filesystem::copy_file(sample, path, std::filesystem::copy_options::overwrite_existing);
    QApplication app(argc, argv);
    if (bench::ReadWhole(path).size() != bench::kBigFileBytes) return 1;  // both sides from the page cache

    bench::BenchWindow w;
    std::vector<double> open;
    for (int round = 0; round < 4; ++round) {
        const double start = bench::NowMs();
        if (!w.OpenInNewTab(path, bench::kBigFileBytes)) {
            std::fprintf(stderr, "open_100mb: the tab does not show the whole file\n");
            return 1;
        }
        if (round > 0) open.push_back(bench::NowMs() - start);  // the first warms the code paths
        if (round < 3) w.CloseTab(w.Window().TabCount());
    }
    const double floor = bench::TimeMs(5, [&] { bench::ReadAndCheck(path); });
    bench::Report("open_100mb", bench::Median(open), "ms", "read+utf8-check", floor, "ms", 3);

    const int32_t tab = w.Window().TabCount();
    const double save = bench::TimeMs(5, [&] {
        if (!w.Window().Tabs().Document(tab).Save())
            std::fprintf(stderr, "save_100mb: the save did not write\n");
    });
    const std::string cp = "cp '" + path + "' '" + copy + "' && sync '" + copy + "'";
    const double reference = bench::TimeMs(5, [&] {
        if (std::system(cp.c_str()) != 0) std::fprintf(stderr, "save_100mb: cp failed\n");
    });
    if (bench::ReadWhole(path) != bench::ReadWhole(sample)) {
        std::fprintf(stderr, "save_100mb: the saved file differs from the file opened\n");
        return 1;
    }
    bench::Report("save_100mb", save, "ms", "cp+sync", reference, "ms", 2);
    std::filesystem::remove(copy);
    std::filesystem::remove(path);
    return 0;
}
