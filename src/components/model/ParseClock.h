#pragma once
// Stamped before and after the style file is parsed.
#include <chrono>

struct ParseClock {
    std::chrono::system_clock::time_point StartTime;
    std::chrono::system_clock::time_point EndTime;
    std::chrono::system_clock::duration Elapsed() const { return EndTime - StartTime; }
};
