// Saving a 10 KB page again and again, as a user pressing save does, on one connected FTP session: the
// time of one save against the curl command-line tool uploading twice in one run (its connection
// reused), per upload; and the logins the server saw across the saves, which must stay at the one of
// Connect.
#include "BenchFiles.h"
#include "BenchRemote.h"
#include "BenchReport.h"
#include "LoopbackServers.h"
#include "components/remote/RemoteSession.h"

#include <filesystem>

namespace {

constexpr size_t kBytes = 10u << 10;
constexpr int kSaves = 20;
constexpr int kCurlRuns = 10;

void Measure() {
    const std::string sample = bench::CachedSampleFile("site-10kb.php", kBytes, 150, 20240613);
    std::string bytes = bench::ReadWhole(sample);
    bench::CheckSize("the sample file", bytes.size(), kBytes);

    bench::ServedFolder root;
    FtpServer server(root.Path());
    const ServerLogin& login = server.Login();
    const std::string url =
        "ftp://" + login.user + ":" + login.password + "@127.0.0.1:" + std::to_string(login.port) + "/";

    bench::KnownServerTrust trust;
    RemoteSession session(bench::LoopbackAddress(Protocol::Ftp, login), bench::PasswordOf(login), trust);
    session.Connect();
    std::vector<double> saves;
    for (int i = 0; i < kSaves; ++i) {
        bytes[bytes.size() / 2] =
            static_cast<char>('a' + i % 26);  // each save a little different, as edits are
        const double start = bench::NowMs();
        session.Upload("/page.php", bytes);
        saves.push_back(bench::NowMs() - start);
    }
    bench::CheckSize("the saved page", std::filesystem::file_size(root / "page.php"), kBytes);
    const int logins = server.LoginCount();

    std::vector<double> curl;
    for (int i = 0; i < kCurlRuns; ++i)
        curl.push_back(bench::RunTimedMs({"/usr/bin/curl", "-s", "-S", "-T", sample, url + "curl-1.php", "-T",
                                          sample, url + "curl-2.php"}) /
                       2);

    bench::Report("remote_resave", bench::Median(saves), "ms", "curl", bench::Median(curl), "ms", 1.0);
    bench::Report("remote_resave_logins", logins, "logins", "expected", 1, "logins", 1.0);
}

}  // namespace

int main() {
    return bench::RunBenchmark("remote_resave", Measure);
}
