#pragma once
// Shared by the bench_remote_* programs: a folder for a loopback server to serve, host trust that knows
// the server already, timed runs of the command-line clients we compare against, and rounds that take
// turns between ours and the reference so a burst of load on the machine hits both alike.
#include "BenchReport.h"
#include "LoopbackServers.h"
#include "Subprocess.h"
#include "components/base/Failure.h"
#include "components/remote/HostTrust.h"
#include "components/remote/RemoteSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// A fresh folder for the server to serve, removed when the object goes.
class ServedFolder {
public:
    ServedFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "penwick-bench-root-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw Failure("Cannot make a folder for the server to serve.");
        mPath = pattern;
    }
    ~ServedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// The benchmark's server is known beforehand: any question about it is a fault, answered no.
class KnownServerTrust : public HostTrust {
public:
    explicit KnownServerTrust(std::string knownHostsFile = {}) : mKnownHosts(std::move(knownHostsFile)) {}
    std::string KnownHostsFile() const override { return mKnownHosts; }
    bool AcceptHostKey(const std::string&, int, const std::string&,
                       const std::vector<std::string>&) override {
        return false;
    }
    bool AcceptCertificate(const std::string&, int, const std::string&, const std::string&,
                           const std::string&) override {
        return false;
    }
    std::string AcceptedCertificate(const std::string&, int) const override { return {}; }
    void ForgetCertificate(const std::string&, int) override {}

private:
    std::string mKnownHosts;
};

// OpenSSH's sftp client reading a batch from standard input, logged in to server with its user key and
// trusting it through knownHosts alone: the reference the SFTP benchmarks time ours against.
inline std::vector<std::string> OpenSshSftp(const SftpServer& server, const std::string& knownHosts) {
    const ServerLogin& login = server.Login();
    return {"/usr/bin/sftp",
            "-q",
            "-b",
            "-",
            "-F",
            "/dev/null",
            "-i",
            server.PrivateKeyFile(),
            "-o",
            "IdentitiesOnly=yes",
            "-o",
            "UserKnownHostsFile=" + knownHosts,
            "-P",
            std::to_string(login.port),
            login.user + "@127.0.0.1"};
}

inline ServerAddress LoopbackAddress(Protocol protocol, const ServerLogin& login) {
    ServerAddress address;
    address.protocol = protocol;
    address.host = login.host;
    address.port = login.port;
    address.user = login.user;
    return address;
}

// The login with the test SFTP server's user key, as both SFTP benchmarks connect.
inline Credentials KeyOf(const SftpServer& server) {
    Credentials credentials;
    credentials.privateKeyFile = server.PrivateKeyFile();
    credentials.publicKeyFile = server.PublicKeyFile();
    return credentials;
}

// A known_hosts file in folder naming the server's host key, which ours and OpenSSH's client both trust.
inline std::string WriteKnownHosts(const SftpServer& server, const std::filesystem::path& folder) {
    const std::string path = folder / "known_hosts";
    std::ofstream(path) << server.KnownHostsLine() << "\n";
    return path;
}

inline Credentials PasswordOf(const ServerLogin& login) {
    Credentials credentials;
    credentials.password = login.password;
    return credentials;
}

// Milliseconds argv took to run; raises a Failure with its output when it did not succeed.
inline double RunTimedMs(const std::vector<std::string>& argv, const std::string& input = {}) {
    const double start = NowMs();
    const SubprocessResult result = Subprocess::Run(argv, input);
    const double took = NowMs() - start;
    if (result.exitCode != 0)
        throw Failure(argv[0] + " failed (exit " + std::to_string(result.exitCode) + "): " + result.output);
    return took;
}

// Median milliseconds of ours and of the reference, rounds of each, taking turns.
inline std::pair<double, double> TimeInTurns(int rounds, const std::function<void()>& ours,
                                             const std::function<void()>& reference) {
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        double start = NowMs();
        ours();
        a.push_back(NowMs() - start);
        start = NowMs();
        reference();
        b.push_back(NowMs() - start);
    }
    return {Median(a), Median(b)};
}

inline double MegabytesPerSecond(size_t bytes, double ms) {
    return ms > 0 ? bytes / double(1 << 20) / (ms / 1e3) : 0;
}

// A transfer that did not move every byte would make a fast, meaningless figure.
inline void CheckSize(const std::string& what, uint64_t got, uint64_t expected) {
    if (got != expected)
        throw Failure(what + ": " + std::to_string(got) + " bytes instead of " + std::to_string(expected));
}

// main's wrapper: a failure prints a line saying which benchmark could not run, and a non-zero exit.
inline int RunBenchmark(const std::string& name, const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const std::exception& e) {
        std::printf("bench %s: failed: %s\n", name.c_str(), e.what());
    } catch (...) {
        std::printf("bench %s: failed: a file was missing on the server\n", name.c_str());
    }
    return 1;
}

}  // namespace bench
