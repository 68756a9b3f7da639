// The Errors pane of a tab whose folder holds the 1 GB error_log of five million entries, a third of them
// for the tab's file: opening the pane until its rows are painted, against grep counting the lines that
// name the file in the same log; then 1 KB of entries appended while the pane is open, until their rows
// are painted, against reading that 1 KB alone.
#include "BenchErrorLog.h"
#include "BenchReport.h"
#include "BenchWindow.h"
#include "php/ErrorLogWatch.h"

#include "components/editor/ErrorRowsView.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench::errorlog;

constexpr int kOpenRounds = 3;
constexpr int kRefreshRounds = 20;

// The site folder of the tab: its own copy of the log, which the refresh rounds append to; each run
// starts from the log as made.
std::string SiteFolder(const std::string& log) {
    const std::string folder = bench::CacheFolder() + "/error-pane-site";
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/error_log";
    std::error_code error;
    const auto size = std::filesystem::file_size(copy, error);
    if (error || size < kLogBytes) {
        std::filesystem::copy_file(log, copy, std::filesystem::copy_options::overwrite_existing);
    } else if (size > kLogBytes) {
        std::filesystem::resize_file(copy, kLogBytes);
    }
    bench::WriteWhole(folder + "/index.php", "<?php\necho $x;\n");
    return folder;
}

// Reading the appended bytes alone, from where they start.
void ReadTail(const std::string& path, off_t from) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    char buffer[kAppended];
    if (fd < 0 || ::pread(fd, buffer, sizeof buffer, from) != ssize_t(sizeof buffer))
        throw std::runtime_error("cannot read " + path);
    ::close(fd);
}

class PaneBench {
public:
    explicit PaneBench(const std::string& folder) : mFolder(folder) {
        if (!mWindow.GiveTabFile(1, folder + "/index.php")) throw std::runtime_error("cannot open index.php");
    }
    ErrorRowsView* Pane() { return mWindow.Window().Inkwell1()->ErrorsPane(); }

    // Opens the pane until its rows are painted; answers milliseconds.
    double Open() {
        mWindow.Window().Inkwell1()->SetViewFlag(false);
        mWindow.Window().Tabs().Document(1).SetErrorReport(
            nullptr);  // read anew, as for a tab that never opened it
        QCoreApplication::processEvents();
        const double start = bench::NowMs();
        mWindow.Window().Inkwell1()->SetViewFlag(true);
        Pane()->viewport()->repaint();
        const double took = bench::NowMs() - start;
        if (!mWindow.Window().Tabs().Document(1).ErrorReport() ||
            !mWindow.Window().Tabs().Document(1).ErrorReport()->hasRows)
            throw std::runtime_error("the pane shows no rows");
        return took;
    }

    // Appends 1 KB to the log and waits until the pane has painted the new rows; answers milliseconds.
    double Refresh(int round) {
        const int rows = Pane()->RowCount();
        const std::string bytes = AppendedEntries(round);
        const double start = bench::NowMs();
        AppendToLog(mFolder + "/error_log", bytes);
        while (Pane()->RowCount() == rows) {
            if (bench::NowMs() - start > 5000) throw std::runtime_error("the new rows did not show");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        }
        Pane()->viewport()->repaint();
        return bench::NowMs() - start;
    }

private:
    bench::BenchWindow mWindow;
    std::string mFolder;
};

void Measure() {
    const std::string folder = SiteFolder(ErrorLogFile());
    const std::string log = folder + "/error_log";
    GrepCount(log);  // the log is in the page cache for both from here on
    PaneBench bench(folder);
    std::vector<double> ours, grep;
    for (int round = 0; round < kOpenRounds; ++round) {
        ours.push_back(bench.Open());
        grep.push_back(bench::TimeMs(1, [&] { GrepCount(log); }));
    }
    bench::Report("error_pane_1gb", bench::Median(ours), "ms", "grep -F -c", bench::Median(grep), "ms", 1.5);

    std::vector<double> refresh, tail;
    for (int round = 0; round < kRefreshRounds; ++round) {
        const off_t from = static_cast<off_t>(std::filesystem::file_size(log));
        refresh.push_back(bench.Refresh(round));
        tail.push_back(bench::TimeMs(1, [&] { ReadTail(log, from); }));
    }
    bench::ReportAbsolute("error_pane_refresh", bench::Median(refresh), "ms", "reading the 1 KB",
                          bench::Median(tail), "ms", 50);
}

}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    try {
        Measure();
        return 0;
    } catch (const std::exception& e) {
        std::printf("bench error_pane: failed: %s\n", e.what());
        return 1;
    }
}
