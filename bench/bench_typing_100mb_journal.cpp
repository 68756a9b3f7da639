// Typing in a 100 MB file with the journal of unsaved text on, beside the same keystrokes with it off: the
// journal must not make typing slower than a fifth, nor any keystroke late. The window begins a tab's
// journal at its first edit and hands it every edit after; its writer works on a thread of its own, so
// what the window's thread pays is the handing over, and the first edit's start of the journal.
//
// Each side types into a window of its own, the file opened as a user opens it, one window at a time:
// the journal's writer, busy on the same two cores, must count against the side that has it. The sides
// take turns (off, on, on, off, four times) so that neither has the warmer caches nor the quieter moments
// of the machine, and each window with the journal on has a fresh folder for it.
#include "BenchFiles.h"
#include "BenchReport.h"
#include "BenchTyping.h"
#include "BenchWindow.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kName = "typing_100mb_journal";
constexpr int kRepeats = 6;  // the typed line at each place of each window: 180 keystrokes
// Rounds of four windows, off, on, on, off: one window's typing differs from the next one's by a sixth
// or so (where its memory lies, what else runs), which only many windows on each side even out.
constexpr int kRounds = 4;

// A fresh empty folder for one window's journal.
std::filesystem::path FreshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "penwick-journal-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// Bytes in the files under folder: what the journal wrote.
uintmax_t BytesUnder(const std::filesystem::path& folder) {
    uintmax_t bytes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file(error)) bytes += entry.file_size(error);
    return bytes;
}

struct Side {
    std::vector<double> times;
    uintmax_t journalBytes = 0;
};

// Opens the file in a new window, journal on or off, and types into it; false when the keys or the tab's
// text went wrong. The tab stays changed, as when the program ends with unsaved text: its journal is
// kept, where closing the tab would drop it. The window is gone before the journal's folder is measured:
// going, it writes out whatever was handed over.
bool TypeInWindow(const std::string& path, bool journal, Side& side) {
    AppEnvironment environment = bench::Environment();
    std::filesystem::path folder;
    if (journal) {
        folder = FreshFolder();
        if (folder.empty()) {
            std::fprintf(stderr, "%s: no temporary folder for the journal\n", kName);
            return false;
        }
    }
    environment.journalFolder = QString::fromStdString(folder.string());  // empty: no journal, as given
    bool typed = false;
    {
        bench::BenchWindow w({}, nullptr, environment);
        w.Window().activateWindow();
        w.Editor()->setFocus();
        if (!w.OpenInNewTab(path, bench::kBigFileBytes)) {
            std::fprintf(stderr, "%s: the tab does not show the whole file\n", kName);
        } else {
            const std::vector<double> times = bench::TypeAtThreePlaces(w, kName, kRepeats);
            typed = !times.empty() && bench::TabTextFollowsEditor(w, w.Window().TabCount(), kName);
            side.times.insert(side.times.end(), times.begin(), times.end());
        }
    }
    if (journal) {
        side.journalBytes += BytesUnder(folder);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    return typed;
}

}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    const std::string path = bench::BigSampleFile();
    QApplication app(argc, argv);
    if (bench::ReadWhole(path).size() != bench::kBigFileBytes) return 1;  // both sides from the page cache

    Side off, on;
    for (int round = 0; round < kRounds; ++round)
        for (const bool journal : {false, true, true, false})
            if (!TypeInWindow(path, journal, journal ? on : off)) return 1;

    // What the journal wrote tells whether it was on at all: a window without one writes nothing.
    char note[96];
    std::snprintf(note, sizeof note, "(slowest %.1f ms; journal wrote %.1f MB)", bench::Slowest(on.times),
                  double(on.journalBytes) / (1 << 20));
    bench::Report(kName, bench::Median(on.times), "ms/key", "journal-off", bench::Median(off.times), "ms/key",
                  1.2, note);
    bench::ReportAbsolute("typing_100mb_journal_slowest", bench::Slowest(on.times), "ms", "journal-off",
                          bench::Slowest(off.times), "ms", 50);
    return 0;
}
