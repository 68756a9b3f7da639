/*
 * Keeps a table's rows sorted by ID and finds, adds and replaces them by binary search, so every
 * lookup here relies on the order that SortById sets up and the insertions preserve. A table
 * without a whole-number ID column has no such order: its rows are appended, and found by
 * comparing whole rows. Stored rows are never edited; a change puts a new row object into the
 * list, and whoever holds the old pointer keeps the old values.
 */
#include "components/data/TableRows.h"

#include "components/base/Failure.h"

#include <algorithm>
#include <climits>

namespace {

using RowPointer = std::shared_ptr<const DataRow>;

// The mixed overloads let the searches compare a row with a bare ID. std::binary_search and
// std::equal_range need both argument orders.
struct ById {
    int id;
    bool operator()(const RowPointer& a, const RowPointer& b) const {
        return DataValue::Compare((*a)[id], (*b)[id]) < 0;
    }
    bool operator()(const RowPointer& a, const DataValue& b) const {
        return DataValue::Compare((*a)[id], b) < 0;
    }
    bool operator()(const DataValue& a, const RowPointer& b) const {
        return DataValue::Compare(a, (*b)[id]) < 0;
    }
};

bool Taken(const TableData& table, int id, const DataValue& key) {
    return std::binary_search(table.rows.begin(), table.rows.end(), key, ById{id});
}

// Rows are in ID order, so the highest ID is the last row's.
DataValue NextId(const TableData& table, int id) {
    // Negative IDs count as 0: if the last row has ID -5, the next ID is 1.
    int64_t highest = table.rows.empty() ? 0 : std::max<int64_t>(table.rows.back()->at(id).Number(), 0);
    if (highest >= INT32_MAX) throw Failure("No whole number is left for the ID of a new row.");
    return DataValue(highest + 1);
}

RowPointer InsertInOrder(TableData& table, int id, DataRow row) {
    auto stored = std::make_shared<const DataRow>(std::move(row));
    // The upper bound places the row behind any rows that already have its ID, so rows of one ID
    // keep their order of arrival.
    auto place = std::upper_bound(table.rows.begin(), table.rows.end(), (*stored)[id], ById{id});
    table.rows.insert(place, stored);
    return stored;
}

}  // namespace

void TableRows::SortById(TableData& table) {
    int id = table.schema.IdColumn();
    if (id >= 0 && !std::is_sorted(table.rows.begin(), table.rows.end(), ById{id}))
        std::stable_sort(table.rows.begin(), table.rows.end(), ById{id});
}

long TableRows::Locate(const TableData& table, const DataRow& original) {
    const auto& rows = table.rows;
    int id = table.schema.IdColumn();
    if (id >= 0 && !original.at(id).IsEmpty()) {
        // Among rows that share the ID, one with identical values wins. Failing that, the first is
        // taken, so a row is still found after its other values have changed.
        auto [first, last] = std::equal_range(rows.begin(), rows.end(), original[id], ById{id});
        if (first == last) return -1;
        auto same = std::find_if(first, last, [&](const RowPointer& row) { return *row == original; });
        return (same != last ? same : first) - rows.begin();
    }
    // Without an ID only equal values identify a row: one changed in the meantime gives -1, and of
    // several identical rows the first is meant.
    auto same =
        std::find_if(rows.begin(), rows.end(), [&](const RowPointer& row) { return *row == original; });
    return same == rows.end() ? -1 : same - rows.begin();
}

std::shared_ptr<const DataRow> TableRows::Insert(TableData& table, DataRow row, TakenId taken) {
    int id = table.schema.IdColumn();
    if (id < 0) {
        table.rows.push_back(std::make_shared<const DataRow>(std::move(row)));
        return table.rows.back();
    }
    // A reference into the row, so the number assigned below is stored with it.
    DataValue& key = row.at(id);
    if (!key.IsEmpty() && Taken(table, id, key)) {
        if (taken == TakenId::Fail)
            throw Failure("The ID " + key.Text() + " is already taken by another row.");
        // Emptying the key sends the row through the same numbering as a row that came without an
        // ID.
        key = DataValue();
    }
    if (key.IsEmpty()) key = NextId(table, id);
    return InsertInOrder(table, id, std::move(row));
}

std::shared_ptr<const DataRow> TableRows::Replace(TableData& table, long index, DataRow row) {
    int id = table.schema.IdColumn();
    // An unchanged ID leaves the order intact, so the new row can take the old slot without a
    // search.
    if (id < 0 || (*table.rows.at(index))[id] == row.at(id)) {
        table.rows[index] = std::make_shared<const DataRow>(std::move(row));
        return table.rows[index];
    }
    table.rows.erase(table.rows.begin() + index);
    if (row[id].IsEmpty()) row[id] = NextId(table, id);
    if (Taken(table, id, row[id]))
        throw Failure("The ID " + row[id].Text() + " is already taken by another row.");
    return InsertInOrder(table, id, std::move(row));
}
