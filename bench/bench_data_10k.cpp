// The Code Library with 10,000 snippets: its operations on our table files beside SQLite and beside
// the floor of a whole-file rewrite (bench_data_library.h). The window's queries open in under 150 ms,
// a Find is never noticed, and a write is on disk within a quarter of a second.
#include "bench_data_library.h"

int main() {
    bench::data::Run(10'000, "10k", {.open = 7, .find = 7, .write = 7},
                     {.open = 150, .find = 1, .write = 250});
    return 0;
}
