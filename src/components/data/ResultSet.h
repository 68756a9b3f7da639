#pragma once
// The rows of the statement last executed on an engine, and where the engine stands among them.
// A row's locator (its Position) is fixed when the row enters the result and never given to another
// row, so a locator read earlier finds the same row later, also after rows were added or deleted.
// A Split By result is also divided into groups; while a group is current, MoveFirst, MoveNext and
// EOF walk that group, and MoveLast, MoveTo and Find go back to the whole result.
#include "components/data/TableFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ResultSet {
public:
    using RowPointer = std::shared_ptr<const DataRow>;

    // `columns` are the table's indexes of the result's columns; new rows are placed by
    // `orderColumn` (-1: at the end); `splitColumns` is empty unless the result is split.
    void Open(std::vector<RowPointer> rows, std::vector<int> columns, int orderColumn, bool descending,
              std::vector<int> splitColumns);
    void Clear() { *this = ResultSet(); }

    bool IsOpen() const { return mOpen; }
    bool IsSplit() const { return !mSplitColumns.empty(); }
    const std::vector<int>& Columns() const { return mColumns; }
    int32_t Count() const { return mCount; }

    void MoveFirst();
    void MoveNext();
    void MoveLast();
    bool AtEnd() const { return mCursor >= Scope().size(); }
    // The current row, or nullptr when there is none (past the end, or the row was deleted).
    const RowPointer* Current() const;
    int32_t Locator() const;
    // Locator 0 leaves no row current; answers false for a locator that names no row.
    bool MoveTo(int32_t locator);
    // The first row of the whole result that passes the test becomes current; none when none does.
    bool Find(const std::function<bool(const DataRow&)>& test);

    // Groups are formed anew by FirstSplit, so that rows added or changed since are in their group.
    void FirstSplit();
    void NextSplit();
    bool EndOfSplits() const { return mGroup >= mGroups.size(); }

    void ReplaceCurrent(RowPointer row);
    void RemoveCurrent();
    // A row just written to the table joins the result at its place and becomes current.
    void Add(RowPointer row);

private:
    struct Entry {
        RowPointer row;
        bool removed = false;
    };

    const std::vector<int32_t>& Scope() const;
    void SkipRemoved();
    void LeaveGroup();
    void BuildGroups();

    bool mOpen = false;
    std::vector<Entry> mEntries;  // by locator - 1
    std::vector<int32_t> mOrder;  // entry indexes in the result's order
    std::vector<int> mColumns;
    int mOrderColumn = -1;
    bool mDescending = false;
    std::vector<int> mSplitColumns;
    std::vector<std::vector<int32_t>> mGroups;
    size_t mGroup = 0;
    bool mInGroup = false;
    size_t mCursor = 0;
    int32_t mCount = 0;
};
