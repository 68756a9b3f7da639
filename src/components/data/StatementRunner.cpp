/*
 * Carries out one parsed statement against the data folder. Names are first resolved to column
 * indexes through the table's schema, and rows are then handled by index. Select gathers shared
 * pointers to the rows of the table it read, and SelectInto runs that same Select and copies the
 * chosen columns into a new table. Writes go through the folder's Create and Change; problems come
 * out as a thrown Failure.
 */
#include "components/data/StatementRunner.h"

#include "components/base/Failure.h"
#include "components/data/TableRows.h"

#include <algorithm>

namespace {

// Duplicates are found by index, not by spelling, so two names that Require resolves to one column
// are refused. An empty list of names gives an empty list of indexes; callers that mean all
// columns use AllColumns.
std::vector<int> ColumnIndexes(const std::vector<std::string>& names, const TableSchema& schema,
                               const std::string& table) {
    std::vector<int> indexes;
    for (const std::string& name : names) {
        int index = schema.Require(name, table);
        if (std::find(indexes.begin(), indexes.end(), index) != indexes.end())
            throw Failure("The column " + name + " is named twice.");
        indexes.push_back(index);
    }
    return indexes;
}

std::vector<int> AllColumns(const TableSchema& schema) {
    std::vector<int> indexes(schema.columns.size());
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<int>(i);
    return indexes;
}

// A row of the statement, checked against the table's columns; columns not named stay empty.
DataRow CheckedRow(const DataRow& values, const std::vector<int>& columns, const TableSchema& schema,
                   size_t number) {
    if (values.size() != columns.size())
        throw Failure("Row " + std::to_string(number) + " of the Insert has " +
                      std::to_string(values.size()) + " values for " + std::to_string(columns.size()) +
                      " columns.");
    // Values follow the order of the named columns, the row follows the table. With columns A, B,
    // C, an Insert of (C, A) with values (1, 2) has indexes 2 and 0 and gives A = 2, B empty, C =
    // 1.
    DataRow row(schema.columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        row[columns[i]] = schema.Check(columns[i], values[i]);
    return row;
}

}  // namespace

std::optional<SelectResult> StatementRunner::Run(const Statement& statement) const {
    if (const auto* create = std::get_if<CreateStatement>(&statement)) {
        Create(*create);
    } else if (const auto* insert = std::get_if<InsertStatement>(&statement)) {
        Insert(*insert);
    } else {
        const auto& select = std::get<SelectStatement>(statement);
        if (!select.into) return Select(select);
        SelectInto(select);
    }
    return std::nullopt;
}

std::string StatementRunner::ExistingTable(const std::string& table) const {
    std::string file = mFolder.FindTable(table);
    if (file.empty()) throw Failure("There is no table " + table + " in the data folder.");
    return file;
}

void StatementRunner::Create(const CreateStatement& create) const {
    TableData table;
    table.schema.columns = create.columns;
    table.schema.delimiters = create.delimiters;
    table.generation = 1;
    mFolder.Create(create.table, table);
}

void StatementRunner::Insert(const InsertStatement& insert) const {
    std::string file = ExistingTable(insert.table);
    std::shared_ptr<const TableData> snapshot;
    // Columns are resolved inside the callback, against the very table being changed. An exception
    // for a bad row leaves the callback before it can answer true, so that answer means that all
    // rows were inserted.
    mFolder.Change(file, snapshot, [&](TableData& table) {
        const TableSchema& schema = table.schema;
        std::vector<int> columns =
            insert.columns.empty() ? AllColumns(schema) : ColumnIndexes(insert.columns, schema, insert.table);
        for (size_t i = 0; i < insert.rows.size(); ++i)
            TableRows::Insert(table, CheckedRow(insert.rows[i], columns, schema, i + 1),
                              TableRows::TakenId::Fail);
        return true;
    });
}

SelectResult StatementRunner::Select(const SelectStatement& select) const {
    SelectResult result;
    result.table = select.table;
    result.file = ExistingTable(select.table);
    result.data = mFolder.Read(result.file);
    const TableSchema& schema = result.data->schema;
    // Bind works on a copy, so the statement itself stays as it was parsed.
    std::optional<Condition> where = select.where;
    if (where) where->Bind(schema, select.table);
    // Without an Order By the rows keep the table's order; the Id column is then only handed to
    // Open, which uses it to place rows added later.
    int order = select.orderBy.empty() ? schema.IdColumn() : schema.Require(select.orderBy, select.table);
    std::vector<ResultSet::RowPointer> rows;
    for (const auto& row : result.data->rows)
        if (!where || where->Test(*row)) rows.push_back(row);
    if (!select.orderBy.empty()) {
        // Rows with equal values keep the table's order, also for Desc, because the comparison is
        // turned round and not the finished list. Values 2, 1, 2 sorted descending give the first
        // row, the third, then the second.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            int compared = DataValue::Compare((*a)[order], (*b)[order]);
            return select.descending ? compared > 0 : compared < 0;
        });
    }
    std::vector<int> columns =
        select.columns.empty() ? AllColumns(schema) : ColumnIndexes(select.columns, schema, select.table);
    std::vector<int> split = ColumnIndexes(select.splitBy, schema, select.table);
    result.rows.Open(std::move(rows), std::move(columns), order, select.descending, std::move(split));
    return result;
}

// The new table has the chosen columns with their types, the statement's file settings, and copies
// of the rows; a value that the new delimiters could not frame stops the copy before anything is written.
void StatementRunner::SelectInto(const SelectStatement& select) const {
    SelectResult source = Select(select);
    const TableSchema& from = source.data->schema;
    TableData table;
    table.generation = 1;
    table.schema.delimiters = select.intoDelimiters;
    for (int column : source.rows.Columns())
        table.schema.columns.push_back(from.columns[column]);
    for (source.rows.MoveFirst(); !source.rows.AtEnd(); source.rows.MoveNext()) {
        const DataRow& row = **source.rows.Current();
        DataRow copy;
        for (int column : source.rows.Columns())
            copy.push_back(row[column]);
        // The values are checked again although they come from a table, because the new table may
        // have other delimiters than the source.
        for (size_t i = 0; i < copy.size(); ++i)
            copy[i] = table.schema.Check(i, copy[i]);
        table.rows.push_back(std::make_shared<const DataRow>(std::move(copy)));
    }
    // The rows arrive in the order of the Select; TableFile::Parse applies this same sort when it
    // reads a file.
    TableRows::SortById(table);
    mFolder.Create(*select.into, table);
}
