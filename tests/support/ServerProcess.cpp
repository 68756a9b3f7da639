/*
 * Runs a server program for a test inside a temporary folder that lives as long as the object. The
 * constructor makes the folder, Start launches the program with its output captured there, and
 * WaitUntilServing polls the port until the expected greeting arrives. The log functions read the
 * same folder, so they work only until the destructor removes it. The free functions at the end
 * run helper programs, pick ports and read or write whole files.
 */
#include "ServerProcess.h"

#include "components/base/Failure.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace {

class Socket {
public:
    Socket() : mFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (mFd >= 0) close(mFd);
    }
    int Fd() const { return mFd; }

private:
    int mFd;
};

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

enum class Greeting { Refused, Ours, Other };

// Connects and reads the first line the server sends.
Greeting Greet(int port, const std::string& expected) {
    Socket s;
    sockaddr_in address = Loopback(port);
    // Any failure to connect counts as Refused, the one result after which WaitUntilServing tries
    // again.
    if (connect(s.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return Greeting::Refused;
    // Limits each read to two seconds, so a server that accepts but stays silent ends up as Other
    // instead of blocking the test.
    timeval wait{2, 0};
    setsockopt(s.Fd(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string line;
    char c = 0;
    // Stops at a newline, 512 characters, the end of the connection or the time limit; whatever
    // arrived by then is compared.
    while (line.size() < 512 && read(s.Fd(), &c, 1) == 1 && c != '\n')
        line += c;
    return line.find(expected) != std::string::npos ? Greeting::Ours : Greeting::Other;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& kind) {
    // mkdtemp replaces the X's in place, so it needs a writable string, and the pattern holds the
    // real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / ("penwick-" + kind + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw Failure("Cannot make a folder for the " + kind + " server: " + std::strerror(errno));
    mFolder = pattern;
}

ServerProcess::~ServerProcess() {
    // The program must end first, or it could still write into the folder while it is being
    // removed. The error code keeps remove_all from throwing out of a destructor.
    mProgram.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
}

void ServerProcess::Start(const std::vector<std::string>& argv) {
    // The new program starts before the assignment stops one already held. Output is appended, so
    // a second start adds to the same server.out.
    mProgram = Subprocess(argv, PathOf("server.out"));
}

bool ServerProcess::WaitUntilServing(const std::function<int()>& port, const std::string& greeting) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (!mProgram.Running()) return false;
        // Asked again in each round, because a server may make its port known only after it has
        // started; until then the round just sleeps.
        if (const int p = port(); p > 0) {
            const Greeting answer = Greet(p, greeting);
            if (answer == Greeting::Ours) return true;
            if (answer == Greeting::Other) return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw Failure("The server in " + mFolder + " did not accept connections within 10 seconds.\n" + Logs());
}

std::string ServerProcess::Logs() const {
    std::string text;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".log" && name != "server.out") continue;
        text += "--- " + name + "\n" + ReadWholeFile(entry.path().string());
    }
    return text;
}

int ServerProcess::CountInLog(const std::string& name, const std::string& text) const {
    const std::string log = ReadWholeFile(PathOf(name));
    int count = 0;
    // Continues after the whole match, so overlaps are not counted: "aa" occurs twice in "aaaa".
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

std::string RunOrFail(const std::vector<std::string>& argv, const std::string& what,
                      const std::string& input) {
    const SubprocessResult result = Subprocess::Run(argv, input);
    // Also covers a program killed by a signal or the time limit, whose exit code stays -1.
    if (result.exitCode != 0)
        throw Failure("Cannot " + what + " (" + argv[0] + " exit " + std::to_string(result.exitCode) +
                      "):\n" + result.output);
    return result.output;
}

void RequireProgram(const std::string& program, const std::string& package) {
    if (access(program.c_str(), X_OK) != 0)
        throw Failure(program + " is missing: install the Debian package " + package +
                      " (scripts/setup.sh installs everything the tests need).");
}

int FreeLoopbackPort() {
    Socket s;
    // Port 0 lets the kernel choose, and getsockname reads the choice back. The socket closes on
    // return, so another program can take the port before the server binds it; WaitUntilServing
    // then answers false.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (bind(s.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s.Fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw Failure(std::string("Cannot find a free loopback port: ") + std::strerror(errno));
    return ntohs(address.sin_port);
}

std::string RandomHex(int length) {
    static std::random_device device;
    std::string text;
    for (int i = 0; i < length; ++i)
        text += "0123456789abcdef"[device() % 16];
    return text;
}

std::string ReadWholeFile(const std::string& path) {
    // A file that cannot be opened reads as empty text, which lets callers poll a log before
    // anything is in it.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush brings out write errors that buffering would hide until the destructor; a failed
    // open is caught here too.
    if (!out.flush()) throw Failure("Cannot write " + path);
}
