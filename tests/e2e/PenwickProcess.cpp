#include "PenwickProcess.h"

#include "components/base/Failure.h"

#include <signal.h>

PenwickProcess::PenwickProcess(const Desktop& desktop, const std::vector<std::string>& arguments)
    : mDesktop(desktop) {
    RequireProgram(PENWICK_PROGRAM, "nothing: build the penwick target first");
    std::vector<std::string> argv{PENWICK_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    mProgram = Subprocess(argv, mDesktop.PathOf("penwick.out"));
    try {
        // Its own window: another Penwick may show one titled the same.
        mWindow = mDesktop.WaitForWindowOf(mProgram.Pid(), "^Penwick$");
    } catch (const Failure& failure) {
        throw Failure(failure.Description() + "\nPenwick said:\n" + Output());
    }
}

SubprocessResult PenwickProcess::RunToEnd(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{PENWICK_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Subprocess::Run(argv, {}, 30000);
}

void PenwickProcess::Kill() {
    if (mProgram.Pid() > 0) ::kill(mProgram.Pid(), SIGKILL);
    mProgram.Stop();  // reaps it
}

bool PenwickProcess::WaitForExit(std::chrono::milliseconds timeout) {
    return WaitUntil([this] { return !mProgram.Running(); }, timeout);
}

std::string PenwickProcess::Output() const {
    return ReadWholeFile(mDesktop.PathOf("penwick.out"));
}
