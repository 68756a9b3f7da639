// Moving a 50 MB file over SFTP on a loopback OpenSSH server: our transfer core, on one connected
// session, against OpenSSH's own sftp client in batch mode doing the same transfer. Throughput in MB/s;
// ours should keep at least eight tenths of OpenSSH's.
#include "BenchFiles.h"
#include "BenchRemote.h"
#include "BenchReport.h"
#include "LoopbackServers.h"
#include "components/remote/RemoteSession.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr size_t kBytes = 50u << 20;
constexpr int kRounds = 3;

void Measure() {
    const std::string sample = bench::CachedSampleFile("site-50mb.php", kBytes, 750'000, 20240612);
    const std::string bytes = bench::ReadWhole(sample);
    bench::CheckSize("the sample file", bytes.size(), kBytes);

    bench::ServedFolder root;
    std::filesystem::copy_file(sample, root / "big.txt");
    SftpServer server(root.Path());
    const ServerLogin& login = server.Login();
    const std::string knownHosts = bench::WriteKnownHosts(server, root.Path());

    bench::KnownServerTrust trust(knownHosts);
    RemoteSession session(bench::LoopbackAddress(Protocol::Sftp, login), bench::KeyOf(server), trust);
    session.Connect();

    // No chroot: the server's paths are the local ones.
    const std::vector<std::string> sftp = bench::OpenSshSftp(server, knownHosts);
    const auto [oursDown, sftpDown] = bench::TimeInTurns(
        kRounds,
        [&] {
            bench::CheckSize(
                "our download",
                session.Download(root / "big.txt", {}, session.Stat(root / "big.txt").size)->size(), kBytes);
        },
        [&] {
            // The client keeps the file, as opening it keeps the text (see bench_remote_ftp).
            bench::RunTimedMs(sftp,
                              "get \"" + (root / "big.txt") + "\" \"" + (root / "down-sftp.txt") + "\"\n");
            std::filesystem::remove(root / "down-sftp.txt");
        });
    bench::ReportAtLeast("remote_sftp_download", bench::MegabytesPerSecond(kBytes, oursDown), "MB/s",
                         "openssh sftp", bench::MegabytesPerSecond(kBytes, sftpDown), "MB/s", 0.8);

    const auto [oursUp, sftpUp] = bench::TimeInTurns(
        kRounds,
        [&] {
            session.Upload(root / "up-ours.txt", bytes);
            bench::CheckSize("our upload", std::filesystem::file_size(root / "up-ours.txt"), kBytes);
        },
        [&] {
            bench::RunTimedMs(sftp, "put \"" + sample + "\" \"" + (root / "up-sftp.txt") + "\"\n");
            bench::CheckSize("sftp's upload", std::filesystem::file_size(root / "up-sftp.txt"), kBytes);
        });
    bench::ReportAtLeast("remote_sftp_upload", bench::MegabytesPerSecond(kBytes, oursUp), "MB/s",
                         "openssh sftp", bench::MegabytesPerSecond(kBytes, sftpUp), "MB/s", 0.8);
}

}  // namespace

int main() {
    return bench::RunBenchmark("remote_sftp", Measure);
}
