#pragma once
// One server program for the loopback fixtures: a fresh temporary folder for its configuration and
// logs, the program started in the background, a wait until it greets on its port, and the end of
// both (the program killed and reaped, the folder removed) when the object goes.
#include "Subprocess.h"

#include <functional>
#include <string>
#include <vector>

class ServerProcess {
public:
    explicit ServerProcess(const std::string& kind);  // the folder: $TMPDIR/penwick-<kind>-XXXXXX
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& Folder() const { return mFolder; }
    std::string PathOf(const std::string& name) const { return mFolder + "/" + name; }

    // Starts argv with its output going to PathOf("server.out").
    void Start(const std::vector<std::string>& argv);
    // Waits until 127.0.0.1:port() accepts a connection whose first line holds greeting, which proves
    // the server on that port is this one. port() answers 0 while the port is not known yet. Answers
    // false when the program ended first or another program holds the port; raises a Failure with the
    // logs after 10 seconds.
    bool WaitUntilServing(const std::function<int()>& port, const std::string& greeting);
    void Stop() { mProgram.Stop(); }
    // Every log in the folder (*.log, server.out), for failure messages.
    std::string Logs() const;
    // How many times text occurs in the log file name.
    int CountInLog(const std::string& name, const std::string& text) const;

private:
    std::string mFolder;
    Subprocess mProgram;
};

// Answers the output of argv run to its end; raises a Failure naming what and holding that output when
// it does not exit with 0.
std::string RunOrFail(const std::vector<std::string>& argv, const std::string& what,
                      const std::string& input = {});
// Raises a Failure naming the Debian package to install when program is not there.
void RequireProgram(const std::string& program, const std::string& package);
// A port on 127.0.0.1 that nobody listens on right now (servers that cannot report the port they bound).
int FreeLoopbackPort();
// A random string of hex digits, for passwords and greetings.
std::string RandomHex(int length);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& text);
