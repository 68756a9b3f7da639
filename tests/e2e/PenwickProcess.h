#pragma once
// The real Penwick program (the one the build made) on a test's desktop: started as a user starts it,
// with no arguments unless given some, and waited for until its main window shows. Stopped when the
// object goes.
#include "Desktop.h"

class PenwickProcess {
public:
    explicit PenwickProcess(const Desktop& desktop, const std::vector<std::string>& arguments = {});
    // Runs Penwick to its end, as a second start from a shell does: its exit code and what it printed.
    static SubprocessResult RunToEnd(const std::vector<std::string>& arguments);
    ~PenwickProcess() { mProgram.Stop(); }

    // The main window (an X window id, as xdotool names it).
    const std::string& Window() const { return mWindow; }
    bool Running() { return mProgram.Running(); }
    // Waits for the program to end by itself; false when it is still running after timeout.
    bool WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Ends it at once, as a crash or the system's out-of-memory killer would: SIGKILL, no clean-up.
    void Kill();
    // What it wrote on its output and error output.
    std::string Output() const;

private:
    const Desktop& mDesktop;
    Subprocess mProgram;
    std::string mWindow;
};
