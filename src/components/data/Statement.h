#pragma once
// The statements the engine runs, as the parser hands them over. Values are already data here: a
// quoted text in a statement becomes a DataValue once and is never put back into statement text.
#include "components/data/Condition.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// Create Table Name (Column Type, ...) [options]
struct CreateStatement {
    std::string table;
    std::vector<DataColumn> columns;
    TableDelimiters delimiters;
};

// Insert Into Name [(Column, ...)] Values (value, ...; value, ...)
struct InsertStatement {
    std::string table;
    std::vector<std::string> columns;  // empty: every column, in the table's order
    std::vector<DataRow> rows;
};

// Select * | Column, ... [Into Name [options]] From Name [Where ...] [Order By Column [Asc|Desc]]
// [Split By Column, Column]
struct SelectStatement {
    std::vector<std::string> columns;  // empty: every column
    std::string table;
    std::optional<std::string> into;
    TableDelimiters intoDelimiters;
    std::optional<Condition> where;
    std::string orderBy;
    bool descending = false;
    std::vector<std::string> splitBy;
};

using Statement = std::variant<CreateStatement, InsertStatement, SelectStatement>;
