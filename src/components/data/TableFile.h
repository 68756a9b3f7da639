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
#include <unordered_map>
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

// Where the rows read from a file lie in its bytes. A writer copies the records of the rows that did
// not change from there instead of formatting them again, so that writing a 200 MB table after one
// change does not first build 200 MB of new bytes: fresh memory was most of what that cost.
struct RecordBytes {
    TableSchema schema;  // the form the records are in
    std::shared_ptr<const std::string> bytes;
    // Every row read, held so that no row made later can take the address of one while its record
    // is known by that address.
    std::vector<std::shared_ptr<const DataRow>> rows;
    std::unordered_map<const DataRow*, std::string_view> records;  // each with its record delimiter
};

struct TableData {
    TableSchema schema;
    uint64_t generation = 0;
    // Shared with the results read from them, so that a large table is held in memory once.
    std::vector<std::shared_ptr<const DataRow>> rows;
    FileStamp stamp;
    // Set when the table was read from a file.
    std::shared_ptr<const RecordBytes> source;
};

class TableFile {
public:
    // The table in a file's bytes; fails with a message naming the file and the row for anything that
    // is not a complete, valid table file. Rows come in ID order (see TableRows). Their texts are
    // slices of the bytes, which they keep alive.
    static TableData Parse(std::shared_ptr<const std::string> bytes, const std::string& fileName);
    // The same for bytes held elsewhere: they are copied once, as a whole.
    static TableData Parse(std::string_view bytes, const std::string& fileName);
    // The head alone: answers false when the bytes end before the head does. Fails for a bad head.
    static bool ParseHead(std::string_view bytes, const std::string& fileName, TableSchema& schema,
                          uint64_t& generation, size_t& headLength, size_t& rowCount);
    // The bytes of a table whose values have been checked against its schema, as pieces to be written
    // one after another: the records of rows unchanged since the table was read are the bytes they
    // were read from; the head and the other records are formatted into `formatted`.
    static std::vector<std::string_view> WritePieces(const TableData& table, std::string& formatted);
    // The same bytes in one text.
    static std::string Write(const TableData& table);
};
