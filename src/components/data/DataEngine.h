#pragma once
// The Code Library's database engine: statements and record operations on tables kept as files
// ("<Table>.dat") in a data folder. Each object holds the result of the statement last executed on
// it; its current row is read and set through Fields.
//
// Errors. Every failing statement or operation raises the Error event with a description (MsgTxt).
// A handler that sets wasHandled to true takes the error over: the call then answers as failed
// (Execute and Find false, Update and Delete false, a field look-up an empty field) and the caller
// goes on. An Error left unhandled, by no handler or a handler that leaves wasHandled false, makes
// Execute answer False and is also raised to the caller as a Failure with the same description, so
// that an unguarded caller cannot mistake it for success.
//
// Durability. A change (Update, Delete, a statement that writes) is in the table's file when the
// call returns: the file is rewritten to a temporary file in the data folder, synced and renamed
// over the table (DataFolder). Two engines over one folder lose no row: each change is made under
// the table file's lock to the table as it is on disk at that moment, by the row's ID.
//
// Rows and IDs. A table with a whole-number column named ID keeps its rows in ID order, so an
// unordered result ends on the highest ID and MoveLast stands on it. A new row stored by Update whose
// ID is empty, or already taken by a row that another writer added meanwhile, gets the highest ID
// in the file plus one: two writers that both number from their last row never store the same ID.
// After Update, Fields give the ID that was stored. On an empty result MoveLast leaves no row
// current, and a field of no row reads empty, so numbering from "last ID + 1" starts at 1.
#include "components/data/DataFields.h"
#include "components/data/ResultSet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class DataEngine {
public:
    using ErrorHandler = std::function<void(const std::string& msgTxt, bool& wasHandled)>;

    DataEngine();
    DataEngine(const DataEngine&) = delete;
    DataEngine& operator=(const DataEngine&) = delete;

    // The Error event.
    void OnError(ErrorHandler handler) { mOnError = std::move(handler); }

    // Runs one statement, or several each ended by CR LF; a Select leaves its rows open. Nothing
    // runs when any of the statements cannot be read; the first that fails stops the rest.
    bool Execute(const std::string& sql, const std::string& folder);
    // Drops the open rows and any change not stored by Update.
    void Close();

    int32_t RecordCount() const { return mResult.Count(); }
    // The unused Integer argument of the moves is kept for callers that pass it.
    void MoveFirst(int = 0);
    void MoveNext(int = 0);
    void MoveLast(int = 0);
    // True when no row is current after the last one (EOF, which C++ reserves as a macro).
    bool Eof() const;
    DataFields& Fields() { return mFields; }
    bool Find(std::string_view field, const DataValue& value);
    // The locator of the current row; 0 when there is none. RecordNumber gives the same locator.
    int32_t Position() const;
    int32_t RecordNumber() const { return Position(); }
    void MoveTo(int32_t locator, int32_t = 0);

    void FirstSplit();
    void NextSplit();
    bool EndOfSplits() const { return mResult.EndOfSplits(); }

    // A new, empty row becomes current; Update stores it.
    void AddNew();
    // Stores the fields set on the current row (or the new row) in the table and its file.
    bool Update();
    // Nothing to do: the result already holds the row that Update wrote.
    void Refresh() {}
    // Removes the current row from the table and its file.
    bool Delete();

private:
    friend class DataFields;
    friend class DataField;

    // The change to the current row that Update will store; fields not set keep their values.
    struct Edit {
        bool active = false;
        bool adding = false;
        DataRow values;
        std::vector<bool> set;
    };

    template <typename Action> bool Guard(Action&& action);
    template <typename Step> void Move(Step&& step, bool needsSplit = false);
    void Raise(const std::string& description);
    void RequireRows() const;
    const DataRow& CurrentRow() const;
    void Discard() { mEdit = Edit(); }
    void ChangeTable(const std::function<bool(TableData&)>& change);
    void StoreNew();
    void StoreChange();

    // For DataFields and DataField: the current row's columns by the result's indexes.
    int32_t FieldCount() const;
    int32_t ResultColumn(std::string_view name) const;
    int32_t FieldIndex(std::string_view name);
    int32_t FieldAt(int32_t index);
    std::string FieldName(int32_t index) const;
    DataValue FieldValue(int32_t index) const;
    void SetFieldValue(int32_t index, const DataValue& value);

    ErrorHandler mOnError;
    DataFields mFields;
    std::string mFolder;
    std::string mTableFile;
    std::string mTableName;
    std::shared_ptr<const TableData> mTable;
    ResultSet mResult;
    Edit mEdit;
};
