#pragma once
// Timing helpers and the one line every benchmark prints:
//   bench <name>: ours <value> <unit>, <reference> <value> <unit>, ratio <r> (goal <= <g>)
// Ratios against a reference measured in the same run, medians of several rounds: the machines are noisy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Median milliseconds of rounds runs of f.
inline double TimeMs(int rounds, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        const double start = NowMs();
        f();
        t.push_back(NowMs() - start);
    }
    return Median(t);
}

// Peak resident memory of this process so far, in bytes.
inline double PeakRssBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
    return 0;
}

inline void Report(const std::string& name, double ours, const std::string& unit,
                   const std::string& reference, double refValue, const std::string& refUnit, double goal,
                   const std::string& note = {}) {
    const double ratio = refValue > 0 ? ours / refValue : 0;
    std::printf("bench %s: ours %.3f %s, %s %.3f %s, ratio %.2f (goal <= %g)%s%s\n", name.c_str(), ours,
                unit.c_str(), reference.c_str(), refValue, refUnit.c_str(), ratio, goal,
                note.empty() ? "" : (" " + note).c_str(), ratio > goal ? " PAST GOAL" : "");
    std::fflush(stdout);
}

// The same line for a figure whose goal is an absolute budget in ours' unit (a keystroke must stay
// under a frame); the reference still shows how far from the best case the figure is.
inline void ReportAbsolute(const std::string& name, double ours, const std::string& unit,
                           const std::string& reference, double refValue, const std::string& refUnit,
                           double budget, const std::string& note = {}) {
    const double ratio = refValue > 0 ? ours / refValue : 0;
    std::printf("bench %s: ours %.3f %s, %s %.3f %s, ratio %.2f (goal <= %g %s)%s%s\n", name.c_str(), ours,
                unit.c_str(), reference.c_str(), refValue, refUnit.c_str(), ratio, budget, unit.c_str(),
                note.empty() ? "" : (" " + note).c_str(), ours > budget ? " PAST GOAL" : "");
    std::fflush(stdout);
}

// The line for a figure where more is better (throughput): ours must reach goal times the reference.
inline void ReportAtLeast(const std::string& name, double ours, const std::string& unit,
                          const std::string& reference, double refValue, const std::string& refUnit,
                          double goal, const std::string& note = {}) {
    const double ratio = refValue > 0 ? ours / refValue : 0;
    std::printf("bench %s: ours %.3f %s, %s %.3f %s, ratio %.2f (goal >= %g)%s%s\n", name.c_str(), ours,
                unit.c_str(), reference.c_str(), refValue, refUnit.c_str(), ratio, goal,
                note.empty() ? "" : (" " + note).c_str(), ratio < goal ? " PAST GOAL" : "");
    std::fflush(stdout);
}

}  // namespace bench
