// Typing in a 100 MB file: each keystroke's whole handling (the editor, the window's TextChanged handler
// passing the edit to the tab's text, the repaint) at the start, the middle and the end of the file,
// beside the same keystrokes in a 10 KB file. A keystroke has one frame, 16 ms, before typing feels late.
#include "BenchFiles.h"
#include "BenchReport.h"
#include "BenchTyping.h"
#include "BenchWindow.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr const char* kName = "typing_100mb";
}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    const std::string big = bench::BigSampleFile();
    const std::string small = bench::CachedSampleFile("site-10kb.php", 10 << 10, 150, 10);
    QApplication app(argc, argv);
    bench::BenchWindow w;
    w.Window().activateWindow();
    w.Editor()->setFocus();

    if (!w.GiveTabFile(1, small)) return 1;
    w.Paint();
    const std::vector<double> reference = bench::TypeAtThreePlaces(w, kName);
    if (reference.empty() || !bench::TabTextFollowsEditor(w, 1, kName)) return 1;

    w.Window().Commands().Run("new-tab");
    const int32_t tab = w.Window().TabCount();
    if (!w.GiveTabFile(tab, big)) return 1;
    w.Paint();
    if (w.EditorLines() != long(bench::kBigFileLines + 1)) {
        std::fprintf(stderr, "%s: the editor does not show the whole file\n", kName);
        return 1;
    }
    const std::vector<double> ours = bench::TypeAtThreePlaces(w, kName);
    if (ours.empty() || !bench::TabTextFollowsEditor(w, tab, kName)) return 1;

    bench::ReportAbsolute(kName, bench::Median(ours), "ms/key", "10kb-document", bench::Median(reference),
                          "ms/key", 16, bench::SlowestNote(ours));
    return 0;
}
