// Starting with unsaved text of a 100 MB file in the journal: from making the window until the recovered
// tab is painted, beside making the window and opening the same file. A user who lost Penwick gets the text
// back in about the time opening the file takes.
//
// The journal is made once as a user makes it: the file opened, a few keys typed, the window gone without
// Exit. Each start recovers it, and going without Exit leaves it for the next one.
#include "BenchFiles.h"
#include "BenchReport.h"
#include "BenchWindow.h"

#include "components/journal/JournalBook.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kName = "recover_100mb";
constexpr const char* kTyped = "journaled";

AppEnvironment WithJournal(const std::filesystem::path& folder) {
    AppEnvironment environment = bench::Environment();
    environment.journalFolder = QString::fromStdString(folder.string());
    return environment;
}

bool MakeJournal(const std::string& path, const std::filesystem::path& folder) {
    bench::BenchWindow w({}, nullptr, WithJournal(folder));
    if (!w.OpenInNewTab(path, bench::kBigFileBytes)) return false;
    QTest::keyClicks(w.Editor(), kTyped);
    QCoreApplication::processEvents();
    w.Window().Journal()->Flush();
    return w.Window().Tabs().Document(w.Window().CurrentTab()).IsChanged();
}

// Milliseconds until the recovered tab is shown; -1 when it did not come back whole.
double Recover(const std::filesystem::path& folder) {
    const double start = bench::NowMs();
    bench::BenchWindow w({}, nullptr, WithJournal(folder));  // recovery runs as the window comes up
    for (int wait = 0; wait < 1000 && !w.Window().Tabs().Document(w.Window().CurrentTab()).IsChanged();
         ++wait)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    w.Paint();
    const double elapsed = bench::NowMs() - start;
    const long expected = long(bench::kBigFileBytes + std::string(kTyped).size());
    if (!w.Window().Tabs().Document(w.Window().CurrentTab()).IsChanged() || w.EditorLength() != expected) {
        std::fprintf(stderr, "%s: the recovered tab holds %ld bytes, not %ld\n", kName, w.EditorLength(),
                     expected);
        return -1;
    }
    return elapsed;
}

double Open(const std::string& path) {
    const double start = bench::NowMs();
    bench::BenchWindow w;
    if (!w.OpenInNewTab(path, bench::kBigFileBytes)) return -1;
    return bench::NowMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    const std::string path = bench::BigSampleFile();
    QApplication app(argc, argv);
    bench::ReadWhole(path);  // both sides read from the page cache
    const std::filesystem::path folder = bench::CacheFolder() + "/recover-journal";
    std::filesystem::remove_all(folder);
    if (!MakeJournal(path, folder)) {
        std::fprintf(stderr, "%s: the journal was not made\n", kName);
        return 1;
    }
    std::vector<double> ours, opening;
    for (int round = 0; round < 4; ++round) {
        const double recovered = Recover(folder);
        const double opened = Open(path);
        if (recovered < 0 || opened < 0) return 1;
        if (round == 0) continue;  // warms both paths
        ours.push_back(recovered);
        opening.push_back(opened);
    }
    std::filesystem::remove_all(folder);
    bench::Report(kName, bench::Median(ours), "ms", "open-file", bench::Median(opening), "ms", 1.5);
    return 0;
}
