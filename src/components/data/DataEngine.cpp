/*
 * Runs statements and keeps the rows of the last Select open for moving, reading and editing.
 * mResult holds the rows and the table columns they show, mTable the table snapshot they came
 * from, and mEdit the values set but not yet stored. Setting a field or AddNew starts an edit,
 * Update writes it through ChangeTable, and a move drops it. Public calls that can fail mostly run
 * inside Guard, which hands the failure to the error handler or throws it on.
 */
#include "components/data/DataEngine.h"

#include "components/base/Failure.h"
#include "components/data/DataFolder.h"
#include "components/data/StatementParser.h"
#include "components/data/StatementRunner.h"
#include "components/data/TableRows.h"
#include "components/text/AsciiCase.h"

#include <new>

namespace {

// The value as the column holds it, so that Find compares like with like; false when the column
// cannot hold it (a text that is no whole number, for a whole-number column).
bool AsColumnValue(const DataColumn& column, const DataValue& value, DataValue& key) {
    // An empty value needs no conversion and stays empty, whatever the column's kind.
    if (value.IsEmpty() || (value.IsNumber() && column.kind == DataColumn::Kind::Integer)) {
        key = value;
        return true;
    }
    if (column.kind == DataColumn::Kind::Text) {
        key = DataValue(value.Text());
        return true;
    }
    int64_t number = 0;
    if (!DataValue::ParseWhole(value.TextRef(), number)) return false;
    key = DataValue(number);
    return true;
}

}  // namespace

DataEngine::DataEngine() : mFields(*this) {}

// Turns what the action throws into one description for Raise. Failure is caught ahead of
// std::exception, its base, so that its text goes out without the prefix. Raise is called after
// the catch blocks, so false comes back just when the handler took the failure; otherwise the
// caller gets an exception.
template <typename Action> bool DataEngine::Guard(Action&& action) {
    std::string description;
    try {
        action();
        return true;
    } catch (const Failure& failure) {
        description = failure.Description();
    } catch (const std::bad_alloc&) {
        description = "There is not enough memory for this table.";
    } catch (const std::exception& error) {
        description = std::string("The data engine failed: ") + error.what();
    }
    Raise(description);
    return false;
}

// Without a handler, or with one that leaves handled false, the description goes on as a Failure.
void DataEngine::Raise(const std::string& description) {
    bool handled = false;
    if (mOnError) mOnError(description, handled);
    if (!handled) throw Failure(description);
}

bool DataEngine::Execute(const std::string& sql, const std::string& folder) {
    // Closed before parsing, so a statement that fails leaves no rows of the previous one open.
    Close();
    return Guard([&] {
        std::vector<Statement> statements = StatementParser::Parse(sql);
        DataFolder data(folder);
        StatementRunner runner(data);
        std::optional<SelectResult> last;
        for (const Statement& statement : statements)
            if (auto result = runner.Run(statement)) last = std::move(result);
        // Statements without a Select succeed with no rows open. The members below are set once
        // all statements have run, so a failure halfway leaves them closed.
        if (!last) return;
        mFolder = folder;
        mTableFile = last->file;
        mTableName = last->table;
        mTable = last->data;
        mResult = std::move(last->rows);
    });
}

void DataEngine::Close() {
    mResult.Clear();
    mTable.reset();
    mTableFile.clear();
    Discard();
}

void DataEngine::RequireRows() const {
    if (!mResult.IsOpen()) throw Failure("No rows are open: execute a Select first.");
}

// Every move leaves the row it was on, and drops what was set on it but not stored by Update.
template <typename Step> void DataEngine::Move(Step&& step, bool needsSplit) {
    Guard([&] {
        RequireRows();
        if (needsSplit && !mResult.IsSplit())
            throw Failure("The open rows are not split: the Select has no Split By.");
        // Dropped after the checks above, so a move refused by them keeps the edit; a step that
        // fails later, such as MoveTo with an unknown locator, has lost it.
        Discard();
        step();
    });
}

void DataEngine::MoveFirst(int) {
    Move([&] { mResult.MoveFirst(); });
}

void DataEngine::MoveNext(int) {
    Move([&] { mResult.MoveNext(); });
}

void DataEngine::MoveLast(int) {
    Move([&] { mResult.MoveLast(); });
}

bool DataEngine::Eof() const {
    // A row being added counts as a row to stand on, even when the result itself is at its end.
    return !mEdit.adding && mResult.AtEnd();
}

bool DataEngine::Find(std::string_view field, const DataValue& value) {
    bool found = false;
    Move([&] {
        // ResultColumn gives a place among the selected columns; this maps it to the table's
        // column, by which rows are indexed.
        int column = mResult.Columns()[ResultColumn(field)];
        DataValue key;
        bool possible = AsColumnValue(mTable->schema.columns[column], value, key);
        // A value the column cannot hold still goes through the search, matching no row, so it
        // ends as any other miss does and raises no failure.
        found = mResult.Find([&](const DataRow& row) { return possible && row[column] == key; });
    });
    return found;
}

int32_t DataEngine::Position() const {
    // A new row has no locator until StoreNew adds it to the result, so 0 stands for it.
    return mEdit.adding ? 0 : mResult.Locator();
}

void DataEngine::MoveTo(int32_t locator, int32_t) {
    Move([&] {
        if (!mResult.MoveTo(locator))
            throw Failure("No row has the locator " + std::to_string(locator) +
                          "; it may have been deleted.");
    });
}

void DataEngine::FirstSplit() {
    Move([&] { mResult.FirstSplit(); }, true);
}

void DataEngine::NextSplit() {
    Move([&] { mResult.NextSplit(); }, true);
}

void DataEngine::AddNew() {
    Guard([&] {
        RequireRows();
        size_t columns = mTable->schema.columns.size();
        // Sized by the table's columns, not the selected ones, because edits are indexed by table
        // column. An edit still pending is replaced without being stored.
        mEdit = Edit{true, true, DataRow(columns), std::vector<bool>(columns)};
    });
}

bool DataEngine::Update() {
    return Guard([&] {
        RequireRows();
        // With nothing set there is nothing to store, and Update still answers true.
        if (!mEdit.active) return;
        if (mEdit.adding)
            StoreNew();
        else
            StoreChange();
        // Comes after the store, so when storing throws, the edit stays pending and Update can be
        // called again.
        Discard();
    });
}

// Changes the table of the open result under its file's lock. The result's snapshot is replaced only
// by a table of the same form: the result's column indexes must keep pointing at the same columns.
void DataEngine::ChangeTable(const std::function<bool(TableData&)>& change) {
    std::shared_ptr<const TableData> snapshot = mTable;
    DataFolder(mFolder).Change(mTableFile, snapshot, [&](TableData& table) {
        if (!(table.schema == mTable->schema))
            throw Failure("The table " + mTableName +
                          " was made anew with other columns; execute the statement again.");
        return change(table);
    });
    // Not reached when Change throws, so the result then keeps the snapshot it had.
    mTable = snapshot;
}

void DataEngine::StoreNew() {
    std::shared_ptr<const DataRow> stored;
    ChangeTable([&](TableData& table) {
        stored = TableRows::Insert(table, mEdit.values, TableRows::TakenId::Renumber);
        return true;
    });
    // Added once the table change went through; the row joins the open result without a test
    // against the Select's condition.
    mResult.Add(stored);
}

// Only the fields that were set are written, into the row as it is on disk now: what another writer
// changed in the other fields of the row stays.
void DataEngine::StoreChange() {
    // The row as this result last saw it, without the pending values, is what Locate looks for in
    // the table on disk.
    DataRow original = CurrentRow();
    std::shared_ptr<const DataRow> stored;
    ChangeTable([&](TableData& table) {
        long index = TableRows::Locate(table, original);
        if (index < 0)
            throw Failure("The row was deleted from " + mTableName +
                          " meanwhile; the change was not stored.");
        DataRow row = *table.rows[index];
        for (size_t column = 0; column < row.size(); ++column)
            if (mEdit.set[column]) row[column] = mEdit.values[column];
        // The set values equal what is on disk already, so false reports no change; stored is
        // still filled, since the result takes the disk row below.
        if (row == *table.rows[index]) {
            stored = table.rows[index];
            return false;
        }
        stored = TableRows::Replace(table, index, std::move(row));
        return true;
    });
    mResult.ReplaceCurrent(stored);
}

// A row that another writer deleted first is gone either way, so that is no failure.
bool DataEngine::Delete() {
    return Guard([&] {
        RequireRows();
        // A row being added is not in the table yet, so dropping the edit is the whole deletion.
        if (mEdit.adding) {
            Discard();
            return;
        }
        DataRow original = CurrentRow();
        Discard();
        ChangeTable([&](TableData& table) {
            long index = TableRows::Locate(table, original);
            if (index < 0) return false;
            table.rows.erase(table.rows.begin() + index);
            return true;
        });
        // Runs whether or not the row was still in the table, so it leaves the result in both
        // cases.
        mResult.RemoveCurrent();
    });
}

const DataRow& DataEngine::CurrentRow() const {
    const auto* row = mResult.Current();
    if (!row) throw Failure("No row is current.");
    return **row;
}

int32_t DataEngine::FieldCount() const {
    return static_cast<int32_t>(mResult.Columns().size());
}

// Answers the place among the selected columns, not in the table: with table columns {2, 0}
// selected, the name of table column 0 gives 1. It throws without Guard, so callers wrap it in
// their own and one failure is raised once.
int32_t DataEngine::ResultColumn(std::string_view name) const {
    RequireRows();
    const auto& columns = mResult.Columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (SameIgnoringCase(mTable->schema.columns[columns[i]].name, name)) return static_cast<int32_t>(i);
    throw Failure("The rows of " + mTableName + " have no column " + std::string(name) + ".");
}

// Answers -1 when the name is unknown and the handler took the failure; SetFieldValue refuses that
// index, and FieldValue gives an empty value for it.
int32_t DataEngine::FieldIndex(std::string_view name) {
    int32_t found = -1;
    Guard([&] { found = ResultColumn(name); });
    return found;
}

int32_t DataEngine::FieldAt(int32_t index) {
    bool valid = false;
    Guard([&] {
        RequireRows();
        valid = index >= 0 && index < FieldCount();
        if (!valid)
            throw Failure("The rows of " + mTableName + " have no column " + std::to_string(index) + ".");
    });
    return valid ? index : -1;
}

std::string DataEngine::FieldName(int32_t index) const {
    if (index < 0 || index >= FieldCount()) return {};
    return mTable->schema.columns[mResult.Columns()[index]].name;
}

DataValue DataEngine::FieldValue(int32_t index) const {
    if (index < 0 || index >= FieldCount()) return {};
    int column = mResult.Columns()[index];
    // A pending edit comes first, so a value that was set reads back before Update stores it.
    if (mEdit.active) return mEdit.values[column].Detached();
    const auto* row = mResult.Current();
    return row ? (**row)[column].Detached() : DataValue();
}

void DataEngine::SetFieldValue(int32_t index, const DataValue& value) {
    Guard([&] {
        if (index < 0 || index >= FieldCount())
            throw Failure("The field was not found, so it cannot be set.");
        if (!mEdit.active) {
            const auto* row = mResult.Current();
            if (!row)
                throw Failure("No row is current to set " + FieldName(index) +
                              " on; AddNew makes a new row.");
            // The first set on a row copies all of it, so that FieldValue can read the untouched
            // fields from the edit too. The flags start false and mark which fields StoreChange
            // writes.
            mEdit = Edit{true, false, **row, std::vector<bool>((*row)->size())};
        }
        int column = mResult.Columns()[index];
        // If Check throws, the field keeps its value and is not marked as set.
        mEdit.values[column] = mTable->schema.Check(column, value);
        mEdit.set[column] = true;
    });
}
