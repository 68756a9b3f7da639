// Table-file bytes from anywhere (a damaged disk, a file edited by hand, another program's output).
// The reader must refuse what it cannot read with a Failure, and what it does read must survive the
// writer: written and read again, a table is the same table, both when the writer copies the records
// it read and when it formats every record anew. A difference means rows would change the next time
// the engine rewrites the file, so it stops the run like a crash.
#include "components/base/Failure.h"
#include "components/data/TableFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

bool SameTable(const TableData& a, const TableData& b) {
    return a.schema == b.schema && a.generation == b.generation &&
           std::equal(a.rows.begin(), a.rows.end(), b.rows.begin(), b.rows.end(),
                      [](const auto& x, const auto& y) { return *x == *y; });
}

// A writer checks whether a table changed by reading only the head of its file.
void ReadHeadAlone(std::string_view bytes) {
    TableSchema schema;
    uint64_t generation = 0;
    size_t headLength = 0, rowCount = 0;
    try {
        TableFile::ParseHead(bytes.substr(0, 4096), "Fuzz.dat", schema, generation, headLength, rowCount);
    } catch (const Failure&) {
    }
}

void WriteAndReadAgain(const TableData& table, const char* how) {
    TableData again;
    try {
        again = TableFile::Parse(TableFile::Write(table), "Fuzz.dat");
    } catch (const Failure& failure) {
        std::fprintf(stderr, "a table that was read cannot be read once written (%s): %s\n", how,
                     failure.what());
        __builtin_trap();
    }
    if (!SameTable(table, again)) {
        std::fprintf(stderr, "a table read, written (%s) and read again differs from the table read\n", how);
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadHeadAlone(bytes);
    TableData table;
    try {
        table = TableFile::Parse(bytes, "Fuzz.dat");
    } catch (const Failure&) {
        return 0;
    }
    WriteAndReadAgain(table, "copied");
    table.source.reset();
    WriteAndReadAgain(table, "formatted");
    return 0;
}
