// Typing in a 100 MB file: each keystroke's whole handling (the editor, the window's TextChanged handler
// passing the edit to the tab's text, the repaint) at the start, the middle and the end of the file,
// beside the same keystrokes in a 10 KB file. A keystroke has one frame, 16 ms, before typing feels late.
#include "BenchFiles.h"
#include "BenchReport.h"
#include "BenchWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kTyped = "$n = 1;";
constexpr int kRepeats = 2;  // the typed line goes in this many times at each place

struct Key {
    Qt::Key key;
    char ascii;  // 0 for keys that type no character
};

// A statement and its line break, then a slip corrected: inserts, a new line and an erase.
std::vector<Key> Keystrokes() {
    std::vector<Key> keys;
    for (const char* c = kTyped; *c; ++c)
        keys.push_back({Qt::Key_unknown, *c});
    keys.push_back({Qt::Key_Return, 0});
    keys.push_back({Qt::Key_unknown, 'x'});
    keys.push_back({Qt::Key_Backspace, 0});
    return keys;
}

// Milliseconds from sending the key until the event loop has nothing left to do for it.
double TimeKey(bench::BenchWindow& w, const Key& key) {
    const double start = bench::NowMs();
    if (key.ascii)
        QTest::keyClick(w.Editor(), key.ascii);
    else
        QTest::keyClick(w.Editor(), key.key);
    QCoreApplication::processEvents();
    return bench::NowMs() - start;
}

// Whether line (counting from 1) and the kRepeats - 1 lines after it are the typed statement.
bool TypedLinesAt(bench::BenchWindow& w, long line) {
    for (long n = line; n < line + kRepeats; ++n) {
        const QString text = w.Editor()->text(static_cast<int>(n - 1));
        if (text.trimmed() != QLatin1String(kTyped)) return false;
    }
    return true;
}

// Types at the start, the middle and the end of the current tab; answers each keystroke's time, or
// nothing when the keys did not arrive where they were sent.
std::vector<double> TypeAtThreePlaces(bench::BenchWindow& w) {
    std::vector<double> times;
    const long lines = w.EditorLines();
    // The end first, so typing at one place does not move the lines of the places still to check.
    for (const long line : {lines, lines / 2, 1L}) {
        w.Window().Inkwell1()->GotoLine(line);
        w.Paint();
        for (int repeat = 0; repeat < kRepeats; ++repeat)
            for (const Key& key : Keystrokes())
                times.push_back(TimeKey(w, key));
        if (!TypedLinesAt(w, line)) {
            std::fprintf(stderr, "typing_100mb: the keys typed at line %ld are not there\n", line);
            return {};
        }
    }
    return times;
}

// Whether the tab's text received every keystroke: it must hold what the editor shows.
bool TabTextFollowsEditor(bench::BenchWindow& w, int32_t tab) {
    const std::string text = w.Window().Tab(tab).Document->Content().Text();
    if (text == w.EditorBytes()) return true;
    std::fprintf(stderr,
                 "typing_100mb: the tab's text (%zu bytes) is not what the editor shows (%zu bytes)\n",
                 text.size(), w.EditorBytes().size());
    return false;
}

std::string Note(const std::vector<double>& times) {
    char note[64];
    std::snprintf(note, sizeof note, "(slowest %.1f ms)", *std::max_element(times.begin(), times.end()));
    return note;
}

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
    const std::vector<double> reference = TypeAtThreePlaces(w);
    if (reference.empty() || !TabTextFollowsEditor(w, 1)) return 1;

    w.Window().mnuNew_Click();
    const int32_t tab = w.Window().TabCount();
    if (!w.GiveTabFile(tab, big)) return 1;
    w.Paint();
    if (w.EditorLines() != long(bench::kBigFileLines + 1)) {
        std::fprintf(stderr, "typing_100mb: the editor does not show the whole file\n");
        return 1;
    }
    const std::vector<double> ours = TypeAtThreePlaces(w);
    if (ours.empty() || !TabTextFollowsEditor(w, tab)) return 1;

    bench::ReportAbsolute("typing_100mb", bench::Median(ours), "ms/key", "10kb-document",
                          bench::Median(reference), "ms/key", 16, Note(ours));
    return 0;
}
