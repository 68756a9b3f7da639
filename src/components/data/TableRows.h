#pragma once
// The rules that keep a table's rows whole when several writers change it: rows stay in ID order, so
// that the last row holds the highest ID; a row is found again by its ID; and no two rows that the
// engine adds share an ID.
#include "components/data/TableFile.h"

#include <memory>

class TableRows {
public:
    enum class TakenId { Fail, Renumber };

    // Puts rows in ID order where a file was not (rows of one ID keep their order).
    static void SortById(TableData& table);
    // Where the row that was read as `original` is now: its ID names it; where several rows share
    // that ID, or the table has no ID column, the row with the same values. -1 when it is gone.
    static long Locate(const TableData& table, const DataRow& original);
    // Adds a row at its place in ID order. A row without an ID gets the highest ID plus one; a row
    // whose ID is taken fails or gets that number, as asked. Answers the row as stored.
    static std::shared_ptr<const DataRow> Insert(TableData& table, DataRow row, TakenId taken);
    // Stores a changed row in place of the one at `index`; fails when its new ID is another row's.
    static std::shared_ptr<const DataRow> Replace(TableData& table, long index, DataRow row);
};
