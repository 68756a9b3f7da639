// The Errors pane's report from a 1 GB error_log of five million entries, a third of them for the tab's
// file: reading the log as the pane does (a piece at a time, never whole) and cutting every line into the
// report, against grep counting the lines that name the file in the same log. Then the peak memory of
// one build, in a fresh process, against the size of the log.
#include "BenchChild.h"
#include "BenchFiles.h"
#include "BenchReport.h"
#include "components/php/ErrorReportBuilder.h"
#include "components/text/TextBlock.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr size_t kLogBytes = size_t(1) << 30;
constexpr size_t kEntries = 5'000'000;
constexpr size_t kTabEntries = (kEntries + 2) / 3;  // every third entry, from the first
constexpr const char* kTabFile = "/home/acme/public_html/shop/index.php";
constexpr const char* kTabFileName = "index.php";
constexpr int kRounds = 5;

// One log entry of about size bytes, as PHP writes them; every third is for the tab's file, and now and
// then an uncaught exception brings its stack trace.
class LogEntries {
public:
    std::string Next(size_t n, size_t size) {
        static const char* const otherFiles[] = {"cart.php", "lib/db.php", "checkout.php", "myaccount.php",
                                                 "admin/orders.php"};
        const std::string file = n % 3 == 0 ? "shop/index.php" : otherFiles[n % std::size(otherFiles)];
        const std::string path = " in /home/acme/public_html/" + file;
        const std::string line = std::to_string(1 + mRandom() % 2000);
        const std::string stamp =
            "[15-Dec-2024 05:" + TwoDigits(n / 60 % 60) + ":" + TwoDigits(n % 60) + " UTC]";
        std::string head, tail;
        if (n % 40 == 7) {
            head = stamp + " PHP Fatal error:  Uncaught PDOException: SQLSTATE[HY000] ";
            tail = path + ":" + line + "\nStack trace:\n#0 /home/acme/public_html/" + file + "(" + line +
                   "): PDO->query()\n#1 {main}\n  thrown" + path + " on line " + line + "\n";
        } else {
            static const char* const kinds[] = {
                " PHP Warning:  Undefined array key \"",
                " PHP Notice:  Undefined index: ", " PHP Deprecated:  Function ",
                " PHP Warning:  Undefined variable $"};
            head = stamp + kinds[n % std::size(kinds)];
            tail = path + " on line " + line + "\n";
        }
        const size_t fixed = head.size() + tail.size();
        return head + mWords.Filler(size > fixed + 8 ? size - fixed : 8) + tail;
    }

private:
    static std::string TwoDigits(size_t v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); }

    std::mt19937 mRandom{20241215};
    bench::SampleLines mWords{20241215};
};

// The log, made once and kept in the cache folder: exactly kLogBytes in kEntries entries.
std::string ErrorLogFile() {
    const std::string path = bench::CacheFolder() + "/error_log-1gb";
    std::error_code error;
    if (std::filesystem::file_size(path, error) == kLogBytes) return path;
    const std::string temporary = path + ".part";
    std::ofstream out(temporary, std::ios::binary);
    LogEntries entries;
    std::string batch;
    size_t written = 0;
    for (size_t n = 0; n < kEntries; ++n) {
        batch += entries.Next(n, (kLogBytes - written - batch.size()) / (kEntries - n));
        if (batch.size() < (64u << 20) && n + 1 < kEntries) continue;
        out.write(batch.data(), static_cast<std::streamsize>(batch.size()));
        written += batch.size();
        batch.clear();
    }
    out.close();
    if (!out || std::filesystem::file_size(temporary) != kLogBytes)
        throw std::runtime_error("cannot write " + path);
    std::filesystem::rename(temporary, path);
    return path;
}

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

// grep -F -c: the lines that name the file, counted by the tool people use on logs.
void GrepCount(const std::string& logPath) {
    const std::string command = std::string("/usr/bin/grep -F -c ") + kTabFileName + " '" + logPath + "'";
    FILE* grep = popen(command.c_str(), "r");
    if (!grep) throw std::runtime_error("cannot run grep");
    char count[64] = {};
    const bool read = std::fgets(count, sizeof count, grep) != nullptr;
    if (pclose(grep) != 0 || !read || std::stoull(count) < kTabEntries)
        throw std::runtime_error("grep did not count the file's lines");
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
