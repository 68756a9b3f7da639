#pragma once
// What a table file says about itself: its columns with their types, and the delimiters that separate
// its records and fields. Every value that goes into a table is checked here first, so that no value
// can break the file it is written to.
#include "components/data/DataValue.h"

#include <string>
#include <string_view>
#include <vector>

struct DataColumn {
    enum class Kind { Integer, Text };
    std::string name;
    Kind kind = Kind::Text;
    // The most characters a text may hold; 0 for a text of any length.
    size_t maxLength = 0;

    // "Integer", "String(50)" or "Text": the type as a statement and the file write it.
    std::string TypeName() const;
    bool operator==(const DataColumn&) const = default;
};

struct TableDelimiters {
    // Bytes that UTF-8 text never holds, so that no text needs escaping.
    std::string record = "\xFF\xFE";
    std::string field = "\xFD";
    std::string qualifier = "\xFC";
    bool operator==(const TableDelimiters&) const = default;
};

class TableSchema {
public:
    std::vector<DataColumn> columns;
    TableDelimiters delimiters;
    bool operator==(const TableSchema&) const = default;

    // The index of a column, its name matched without regard to case; -1 when there is none.
    int Find(std::string_view name) const;
    // The same, failing with a message that names the table when the column is missing.
    int Require(std::string_view name, std::string_view table) const;
    // The whole-number column named ID (in any case), which identifies rows; -1 when there is none.
    int IdColumn() const;

    // The value as the column stores it: a number for an Integer column, a text for a text column.
    // Fails, with a message naming the column, for a value the column cannot hold or that would
    // break the file (invalid UTF-8, a delimiter byte).
    DataValue Check(size_t column, const DataValue& value) const;
    // True when a text holds a byte of a delimiter or of the text qualifier.
    bool HoldsDelimiterByte(std::string_view text) const;

    // Empty when the delimiters can frame every value: none empty or longer than 8 bytes, no byte shared
    // between two of them, and no digit or minus sign (which whole numbers are written with); otherwise
    // the sentence that says what is wrong.
    static std::string DelimiterProblem(const TableDelimiters& delimiters);
    // Table and column names: a letter or underscore, then letters, digits and underscores. A table's
    // name becomes a file name, so nothing else (no dot, no slash) may reach the file system.
    static bool IsName(std::string_view name);
};
