#pragma once
// The 1 GB error_log the error report and Errors pane benchmarks read: five million entries as PHP writes
// them, every third for the tab's file, made once in the cache folder.
// Also the entries the live benchmarks append to it.
#include "BenchFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace bench::errorlog {

constexpr size_t kLogBytes = size_t(1) << 30;
constexpr size_t kEntries = 5'000'000;
constexpr size_t kTabEntries = (kEntries + 2) / 3;  // every third entry, from the first
constexpr const char* kTabFile = "/home/acme/public_html/shop/index.php";
constexpr const char* kTabFileName = "index.php";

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
inline std::string ErrorLogFile() {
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

// grep -F -c: the lines that name the file, counted by the tool people use on logs.
inline void GrepCount(const std::string& logPath) {
    const std::string command = std::string("/usr/bin/grep -F -c ") + kTabFileName + " '" + logPath + "'";
    FILE* grep = popen(command.c_str(), "r");
    if (!grep) throw std::runtime_error("cannot run grep");
    char count[64] = {};
    const bool read = std::fgets(count, sizeof count, grep) != nullptr;
    if (pclose(grep) != 0 || !read || std::stoull(count) < kTabEntries)
        throw std::runtime_error("grep did not count the file's lines");
}

// About 1 KB of entries for the tab's file, as PHP appends them, padded to exactly kAppended bytes.
constexpr size_t kAppended = 1024;
inline std::string AppendedEntries(int round) {
    std::string bytes;
    for (int n = 0; bytes.size() + 120 < kAppended; ++n)
        bytes += "[15-Dec-2024 06:00:00 UTC] PHP Warning:  Undefined variable $late" + std::to_string(round) +
                 "_" + std::to_string(n) + " in " + kTabFile + " on line " + std::to_string(n + 1) + "\n";
    bytes.resize(kAppended - 1, ' ');
    return bytes + "\n";
}

// Appends bytes to the log at path, in one write, as PHP does.
inline void AppendToLog(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        throw std::runtime_error("cannot append to " + path);
    ::close(fd);
}

}  // namespace bench::errorlog
