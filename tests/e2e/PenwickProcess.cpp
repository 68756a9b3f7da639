#include "PenwickProcess.h"

#include "components/base/Failure.h"

#include <signal.h>

PenwickProcess::PenwickProcess(const Desktop& desktop) : mDesktop(desktop) {
    RequireProgram(PENWICK_PROGRAM, "nothing: build the penwick target first");
    mProgram = Subprocess({PENWICK_PROGRAM}, mDesktop.PathOf("penwick.out"));
    try {
        mWindow = mDesktop.WaitForWindow("^Penwick$");
    } catch (const Failure& failure) {
        throw Failure(failure.Description() + "\nPenwick said:\n" + Output());
    }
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
