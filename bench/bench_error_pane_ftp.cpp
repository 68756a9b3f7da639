// The Errors pane of a tab on a server whose folder holds a 256 MB error_log, on the loopback FTP server:
// the log read as the pane reads it (its size, then its bytes a piece at a time into the report, never
// held whole) until the pane has painted its rows, against curl downloading the log to /dev/null and grep
// counting the lines that name the file. Then the peak memory of one such opening, in a fresh process,
// against the log's size; and 1 KB appended to the log, until its rows are painted, against one round
// trip to the server.
#include "BenchChild.h"
#include "BenchErrorLog.h"
#include "BenchRemote.h"
#include "BenchReport.h"
#include "BenchWindow.h"
#include "LoopbackServers.h"
#include "components/editor/ErrorRowsView.h"
#include "components/php/LiveErrorReport.h"
#include "components/php/PiecePipe.h"
#include "components/remote/RemoteSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench::errorlog;

constexpr size_t kServerLogBytes = size_t(256) << 20;
constexpr int kRounds = 3;
constexpr int kRefreshRounds = 10;
constexpr const char* kLogPath = "/shop/error_log";

// The first 256 MB of the 1 GB log, ending with a whole line, made once in the cache folder.
std::string ServerLogFile() {
    const std::string path = bench::CacheFolder() + "/error_log-256mb";
    std::error_code error;
    if (std::filesystem::file_size(path, error) > kServerLogBytes - (64 << 10) && !error) return path;
    std::ifstream in(ErrorLogFile(), std::ios::binary);
    std::string bytes(kServerLogBytes, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(bytes.rfind('\n') + 1);
    bench::WriteWhole(path + ".part", bytes);
    std::filesystem::rename(path + ".part", path);
    return path;
}

// What the pane does with a server's log: its size, then the bytes from where the last read ended, a
// piece at a time into the report; the rows are handed to the pane, which paints them.
class ServerPane {
public:
    ServerPane(const ServerLogin& login, bench::KnownServerTrust& trust)
        : mSession(bench::LoopbackAddress(Protocol::Ftp, login), bench::PasswordOf(login), trust) {
        mSession.Connect();
        mView.resize(800, 600);
        mView.show();
    }
    // Reads what the log gained; answers the rows the pane shows.
    int Look() {
        const RemoteStat stat = mSession.Stat(kLogPath);
        bool restarted = false;
        const uint64_t from = mLive.Resume(stat.size, restarted);
        PiecePipe pipe([&](std::string_view piece) {
            mLive.AddPiece(piece);
            return true;
        });
        if (from < stat.size &&
            !mSession.DownloadFrom(kLogPath, from, [&](std::string_view piece) { return pipe.Put(piece); }))
            throw std::runtime_error("the log could not be read");
        pipe.Finish();
        auto rows = std::make_shared<const std::string>(mLive.TakeRows());
        if (restarted || mView.RowCount() == 0)
            mView.Show({rows});
        else
            mView.Append(rows);
        mView.viewport()->repaint();
        return mView.RowCount();
    }
    void Restart() { mLive.Forget(); }
    RemoteSession& Session() { return mSession; }

private:
    RemoteSession mSession;
    LiveErrorReport mLive{kTabFile};
    ErrorRowsView mView;
};

std::string LoginArgument(const ServerLogin& login) {
    return std::to_string(login.port) + ":" + login.user + ":" + login.password;
}

ServerLogin LoginFrom(const std::string& argument) {
    ServerLogin login;
    const size_t first = argument.find(':'), second = argument.find(':', first + 1);
    login.port = std::stoi(argument.substr(0, first));
    login.user = argument.substr(first + 1, second - first - 1);
    login.password = argument.substr(second + 1);
    return login;
}

void Measure() {
    const std::string log = ServerLogFile();
    bench::ServedFolder root;
    std::filesystem::create_directories(root / "shop");
    std::filesystem::copy_file(log, root / "shop/error_log");
    FtpServer server(root.Path());
    const ServerLogin& login = server.Login();
    const std::string url =
        "ftp://" + login.user + ":" + login.password + "@127.0.0.1:" + std::to_string(login.port) + kLogPath;
    const std::string grep = std::string("/usr/bin/curl -s -S '") + url + "' | /usr/bin/grep -F -c " +
                             kTabFileName + " >/dev/null";

    bench::KnownServerTrust trust;
    ServerPane pane(login, trust);
    const auto [ours, curl] = bench::TimeInTurns(
        kRounds,
        [&] {
            pane.Restart();
            if (pane.Look() < int(kTabEntries / 5)) throw std::runtime_error("the pane shows too few rows");
        },
        [&] {
            bench::RunTimedMs({"/bin/sh", "-c", grep});
        });
    bench::Report("error_pane_ftp_256mb", ours, "ms", "curl | grep -F -c", curl, "ms", 1.5);

    const std::string peak = bench::RunSelf({"--peak", LoginArgument(login)});
    if (peak.empty()) throw std::runtime_error("the opening in a fresh process failed");
    constexpr double kMiB = 1 << 20;
    const double logBytes = double(std::filesystem::file_size(root / "shop/error_log"));
    // What the opening itself holds at its peak, above the window's own memory (given beside).
    const double grown = std::stod(peak), whole = std::stod(peak.substr(peak.find(' ')));
    bench::Report("error_pane_ftp_memory", grown / kMiB, "MB above the start", "log", logBytes / kMiB, "MB",
                  0.3, "(process peak " + std::to_string(int(whole / kMiB)) + " MB)");

    std::vector<double> refresh, roundTrip;
    for (int round = 0; round < kRefreshRounds; ++round) {
        const int before = pane.Look();
        AppendToLog(root / "shop/error_log", AppendedEntries(round));
        refresh.push_back(bench::TimeMs(1, [&] {
            if (pane.Look() == before) throw std::runtime_error("the new rows did not show");
        }));
        roundTrip.push_back(bench::TimeMs(1, [&] { pane.Session().Stat(kLogPath); }));
    }
    const double trip = bench::Median(roundTrip);
    bench::ReportAbsolute("error_pane_refresh_ftp", bench::Median(refresh), "ms", "one round trip", trip,
                          "ms", trip + 50);
}

// One opening, in a process of its own: its peak memory, printed in bytes.
void PeakOfOneOpening(const std::string& loginArgument) {
    bench::KnownServerTrust trust;
    ServerPane pane(LoginFrom(loginArgument), trust);
    const double before = bench::PeakRssBytes();
    pane.Look();
    std::printf("%.0f %.0f\n", bench::PeakRssBytes() - before, bench::PeakRssBytes());
}

}  // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        try {
            PeakOfOneOpening(argv[2]);
            return 0;
        } catch (const std::exception&) {
            return 1;
        }
    }
    return bench::RunBenchmark("error_pane_ftp", Measure);
}
