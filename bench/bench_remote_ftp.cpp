// Moving a 50 MB file over plain FTP on a loopback server: our transfer core, on one connected session,
// against the curl command-line tool doing the same transfer. Throughput in MB/s; ours should keep at
// least nine tenths of curl's.
#include "BenchFiles.h"
#include "BenchRemote.h"
#include "BenchReport.h"
#include "LoopbackServers.h"
#include "components/remote/RemoteSession.h"

#include <filesystem>

namespace {

constexpr size_t kBytes = 50u << 20;
constexpr int kRounds = 7;  // a loopback server in Python: single rounds vary by half

void Measure() {
    const std::string sample = bench::CachedSampleFile("site-50mb.php", kBytes, 750'000, 20240612);
    const std::string bytes = bench::ReadWhole(sample);
    bench::CheckSize("the sample file", bytes.size(), kBytes);

    bench::ServedFolder root;
    std::filesystem::copy_file(sample, root / "big.txt");
    FtpServer server(root.Path());
    const ServerLogin& login = server.Login();
    const std::string url =
        "ftp://" + login.user + ":" + login.password + "@127.0.0.1:" + std::to_string(login.port) + "/";

    bench::KnownServerTrust trust;
    RemoteSession session(bench::LoopbackAddress(Protocol::Ftp, login), bench::PasswordOf(login), trust);
    session.Connect();

    const auto [oursDown, curlDown] = bench::TimeInTurns(
        kRounds,
        [&] {
            bench::CheckSize("our download",
                             session.Download("/big.txt", {}, session.Stat("/big.txt").size)->size(), kBytes);
        },
        [&] {
            // curl keeps the file, as opening it keeps the text: into a file, not /dev/null, whose pages
            // cost nothing (fresh memory costs about 4 ms a megabyte on these machines).
            const std::string copy = root / "down-curl.txt";
            bench::RunTimedMs({"/usr/bin/curl", "-s", "-S", "-o", copy, url + "big.txt"});
            std::filesystem::remove(copy);
        });
    bench::ReportAtLeast("remote_ftp_download", bench::MegabytesPerSecond(kBytes, oursDown), "MB/s", "curl",
                         bench::MegabytesPerSecond(kBytes, curlDown), "MB/s", 0.9);

    const auto [oursUp, curlUp] = bench::TimeInTurns(
        kRounds,
        [&] {
            session.Upload("/up-ours.txt", bytes);
            bench::CheckSize("our upload", std::filesystem::file_size(root / "up-ours.txt"), kBytes);
        },
        [&] {
            bench::RunTimedMs({"/usr/bin/curl", "-s", "-S", "-T", sample, url + "up-curl.txt"});
            bench::CheckSize("curl's upload", std::filesystem::file_size(root / "up-curl.txt"), kBytes);
        });
    bench::ReportAtLeast("remote_ftp_upload", bench::MegabytesPerSecond(kBytes, oursUp), "MB/s", "curl",
                         bench::MegabytesPerSecond(kBytes, curlUp), "MB/s", 0.9);
}

}  // namespace

int main() {
    return bench::RunBenchmark("remote_ftp", Measure);
}
