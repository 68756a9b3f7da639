#pragma once
// Programs started from an argument vector, never through a shell: no input is ever quoted or split by
// anyone. Used for the loopback servers, the command-line clients that check them and the desktop of the
// end-to-end tests. Each program has a process group of its own and dies with the test program, however
// that ends (see Subprocess.cpp).
#include <string>
#include <vector>

struct SubprocessResult {
    int exitCode = -1;   // -1: killed by a signal or by the time limit
    std::string output;  // standard output and standard error, interleaved
};

class Subprocess {
public:
    // Runs argv[0] (a path; no PATH search) to its end with input on its standard input. A program
    // still running after timeoutMs is killed. Raises a Failure when it cannot be started.
    static SubprocessResult Run(const std::vector<std::string>& argv, const std::string& input = {},
                                int timeoutMs = 120000);

    Subprocess() = default;
    // Starts argv in the background, standard output and error appended to outputFile. Only from the
    // main thread: the kernel kills the program when the thread that started it ends.
    Subprocess(const std::vector<std::string>& argv, const std::string& outputFile);
    ~Subprocess() { Stop(); }
    Subprocess(Subprocess&& other) noexcept;
    Subprocess& operator=(Subprocess&& other) noexcept;
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    int Pid() const { return mPid; }
    // False once the program has ended (it is reaped by Stop()).
    bool Running();
    // Kills the program and every process it started (SIGKILL for those, SIGTERM and then SIGKILL
    // for the program itself, SIGKILL for what is left in its process group) and reaps it.
    void Stop();

private:
    int mPid = -1;
};
