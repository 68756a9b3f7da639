#pragma once
// A property a target checks on what the code under test made of its input. A broken one stops the run
// like a crash, so libFuzzer keeps the input that broke it.
#include <cstdio>

inline void Expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}
