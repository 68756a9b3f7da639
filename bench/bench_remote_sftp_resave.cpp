// Saving a 1 MB file over an existing one on a loopback OpenSSH server, on one connected session: the
// whole save (temporary file, durable, replaced in one step), against OpenSSH's sftp client putting the
// file under a temporary name and renaming it over the target in one batch. Ours should take at most
// 1.2 times as long.
#include "BenchFiles.h"
#include "BenchRemote.h"
#include "BenchReport.h"
#include "LoopbackServers.h"
#include "components/remote/RemoteSession.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr size_t kBytes = 1u << 20;
constexpr int kRounds = 9;

void Measure() {
    const std::string sample = bench::CachedSampleFile("site-1mb.php", kBytes, 15'000, 20261215);
    std::string bytes = bench::ReadWhole(sample);
    bench::CheckSize("the sample file", bytes.size(), kBytes);

    bench::ServedFolder root;
    std::filesystem::copy_file(sample, root / "page.php");
    std::filesystem::copy_file(sample, root / "page-sftp.php");
    SftpServer server(root.Path());
    const ServerLogin& login = server.Login();
    const std::string knownHosts = bench::WriteKnownHosts(server, root.Path());

    bench::KnownServerTrust trust(knownHosts);
    RemoteSession session(bench::LoopbackAddress(Protocol::Sftp, login), bench::KeyOf(server), trust);
    session.Connect();

    const std::vector<std::string> sftp = bench::OpenSshSftp(server, knownHosts);
    const std::string batch = "put \"" + sample + "\" \"" + (root / ".page-sftp.php.tmp") + "\"\nrename \"" +
                              (root / ".page-sftp.php.tmp") + "\" \"" + (root / "page-sftp.php") + "\"\n";
    int round = 0;
    const auto [ours, reference] = bench::TimeInTurns(
        kRounds,
        [&] {
            bytes[bytes.size() / 2] = static_cast<char>('a' + round++ % 26);  // each save a little different
            session.Upload(root / "page.php", bytes);
        },
        [&] { bench::RunTimedMs(sftp, batch); });
    bench::CheckSize("our save", std::filesystem::file_size(root / "page.php"), kBytes);
    bench::CheckSize("sftp's save", std::filesystem::file_size(root / "page-sftp.php"), kBytes);
    bench::Report("remote_sftp_resave", ours, "ms", "openssh sftp put+rename", reference, "ms", 1.2);
}

}  // namespace

int main() {
    return bench::RunBenchmark("remote_sftp_resave", Measure);
}
