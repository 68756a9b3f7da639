// The Code Library with 100,000 snippets, about 200 MB of code: its operations on our table files beside
// SQLite and beside the floor of a whole-file rewrite (bench_data_library.h), with ten times the budgets
// of 10,000 snippets.
#include "bench_data_library.h"

int main() {
    bench::data::Run(100'000, "100k", {.open = 5, .find = 5, .write = 3},
                     {.open = 1500, .find = 10, .write = 2500}, "(budget 10x that of 10k)");
    return 0;
}
