// The Errors pane's report from a 1 GB error_log of five million entries, a third of them for the tab's
// file: reading the log as the pane does (a piece at a time, never whole) and cutting every line into the
// report, against grep counting the lines that name the file in the same log. Then the peak memory of
// one build, in a fresh process, against the size of the log.
#include "BenchChild.h"
#include "BenchErrorLog.h"
#include "BenchFiles.h"
#include "BenchReport.h"
#include "components/php/ErrorReportBuilder.h"
#include "components/text/TextBlock.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench::errorlog;

constexpr int kRounds = 5;

// What the pane does with a local log it has found: cut it into the report as it is read. Answers the rows.
size_t BuildReport(const std::string& logPath) {
    ErrorReportBuilder builder(kTabFile);
    if (std::string error = builder.AddLogFile(logPath); !error.empty()) throw std::runtime_error(error);
    const size_t rows = builder.RowCount();
    TextBlock report;
    report.SetText(builder.Finish());
    if (rows != kTabEntries) throw std::runtime_error("the report has " + std::to_string(rows) + " rows");
    return rows;
}

void Measure() {
    const std::string logPath = ErrorLogFile();
    GrepCount(logPath);  // the log is in the page cache for both from here on
    std::vector<double> ours, grep;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(bench::TimeMs(1, [&] { BuildReport(logPath); }));
        grep.push_back(bench::TimeMs(1, [&] { GrepCount(logPath); }));
    }
    bench::Report("error_report", bench::Median(ours), "ms", "grep -F -c", bench::Median(grep), "ms", 2);

    const std::string peak = bench::RunSelf({"--peak", logPath});
    if (peak.empty()) throw std::runtime_error("the build in a fresh process failed");
    constexpr double kMiB = 1 << 20;
    bench::Report("error_report_memory", std::stod(peak) / kMiB, "MB peak", "log", kLogBytes / kMiB, "MB",
                  1.5);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--peak") {
            BuildReport(argv[2]);
            std::printf("%.0f\n", bench::PeakRssBytes());
            return 0;
        }
        Measure();
        return 0;
    } catch (const std::exception& e) {
        std::printf("bench error_report: failed: %s\n", e.what());
        return 1;
    }
}
