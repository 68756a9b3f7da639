// However a test program ends, the desktop and the servers it started end with it. A child process
// stands in for the test program: it starts a desktop (Xvfb and openbox) and an FTP server, says so, and
// then ends one way or another without stopping them itself. What it started must be gone soon after.
#include "Desktop.h"
#include "LoopbackServers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

enum class Ending { KilledFromOutside, Crashed, ExitedSkippingCleanUp };

// The stand-in test program: reports the desktop's folder, waits for a word on go, then ends.
[[noreturn]] void StandIn(Ending ending, int report, int go) {
    try {
        // Static: alive while the stand-in waits to be killed, and never stopped by it, since it never
        // reaches the end of main.
        static Desktop desktop("cleanup");
        static FtpServer server(desktop.PathOf("run"));
        const std::string folder = desktop.PathOf("") + "\n";
        (void)!write(report, folder.data(), folder.size());
    } catch (const std::exception& failure) {
        const std::string said = std::string("!") + failure.what() + "\n";
        (void)!write(report, said.data(), said.size());
        _exit(2);
    }
    char word = 0;
    while (read(go, &word, 1) < 0) {
    }
    switch (ending) {
    case Ending::KilledFromOutside:
        break;
    case Ending::Crashed:
        std::abort();
    case Ending::ExitedSkippingCleanUp:
        _exit(1);
    }
    _exit(3);
}

std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// The programs whose parent is pid, by process id, each with its name.
std::map<int, std::string> ChildrenOf(int pid) {
    std::map<int, std::string> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const int id = std::atoi(entry.path().filename().c_str());
        if (id <= 0) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > text.size()) continue;
        if (std::atoi(text.c_str() + close + 4) == pid)
            children[id] = text.substr(open + 1, close - open - 1);
    }
    return children;
}

// Gone, or dead and waiting only to be reaped by whoever took it over.
bool Gone(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

}  // namespace

TEST(TestCleanup, TheDesktopAndServersOfATestProgramEndWithItHoweverItEnds) {
    const struct {
        const char* how;
        Ending ending;
    } cases[] = {
        {"killed with SIGKILL, as a time limit does", Ending::KilledFromOutside},
        {"crashed (abort)", Ending::Crashed},
        {"exited without running its destructors", Ending::ExitedSkippingCleanUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        int report[2], go[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t standIn = fork();
        ASSERT_GE(standIn, 0);
        if (standIn == 0) {
            close(report[0]);
            close(go[1]);
            StandIn(c.ending, report[1], go[0]);
        }
        close(report[1]);
        close(go[0]);
        const std::string folder = ReadLine(report[0]);
        close(report[0]);
        ASSERT_FALSE(folder.empty() || folder[0] == '!') << "The stand-in could not start: " << folder;
        const std::map<int, std::string> started = ChildrenOf(standIn);
        std::multiset<std::string> names;
        for (const auto& [pid, name] : started)
            names.insert(name);
        EXPECT_EQ(names.count("Xvfb"), 1u);
        EXPECT_EQ(names.count("openbox"), 1u);
        EXPECT_EQ(names.count("python3"), 1u);  // the FTP server

        if (c.ending == Ending::KilledFromOutside)
            kill(standIn, SIGKILL);
        else
            EXPECT_EQ(write(go[1], "!", 1), 1);
        close(go[1]);
        waitpid(standIn, nullptr, 0);
        for (const auto& [pid, name] : started) {
            EXPECT_TRUE(WaitUntil([pid = pid] { return Gone(pid); }, std::chrono::seconds(5)))
                << name << " (" << pid << ") outlived the test program.";
            kill(-pid, SIGKILL);  // none is left for the next case, even when this one failed
            kill(pid, SIGKILL);
        }
        std::filesystem::remove_all(folder);
    }
}
