#pragma once
// The bytes of a table file and back. The file describes itself: a short ASCII head names the
// format, the generation (how many times the table was written), the number of rows, the delimiters as
// hexadecimal bytes and each column with its type; then come the records. docs/table-files.md describes the
// format.
#include "components/data/TableSchema.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

using DataRow = std::vector<DataValue>;

// Which file a table was read from, so that a writer can tell whether it changed since.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct TableData {
    TableSchema schema;
    uint64_t generation = 0;
    // Shared with the results read from them, so that a large table is held in memory once.
    std::vector<std::shared_ptr<const DataRow>> rows;
    FileStamp stamp;
};

class TableFile {
public:
    // The table in a file's bytes; fails with a message naming the file and the row for anything that
    // is not a complete, valid table file. Rows come in ID order (see TableRows).
    static TableData Parse(std::string_view bytes, const std::string& fileName);
    // The head alone: answers false when the bytes end before the head does. Fails for a bad head.
    static bool ParseHead(std::string_view bytes, const std::string& fileName, TableSchema& schema,
                          uint64_t& generation, size_t& headLength, size_t& rowCount);
    // The bytes of a table whose values have been checked against its schema.
    static std::string Write(const TableData& table);
};
