#pragma once
// The engine's one door to the disk: every table file is found, read, locked and rewritten here.
// Writes go through SafeFile (a temporary file in the data folder, synced, renamed over the table),
// and so through FileSystemCalls, where a test can make any write, sync or rename fail.
//
// Two writers, in one process or in two, lose nothing: a writer locks the table file (flock, which
// also keeps apart two engines of one process), re-reads it when it changed since it was read (its
// generation or its file differ), applies its change to what is there now, writes it and unlocks.
#include "components/data/TableFile.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class DataFolder {
public:
    // Fails when the folder is not given or does not exist.
    explicit DataFolder(const std::string& path);

    // The file of a table, its name matched without regard to case; empty when there is none.
    std::string FindTable(std::string_view table) const;
    // Where a new table's file goes.
    std::string NewTablePath(std::string_view table) const;

    std::shared_ptr<const TableData> Read(const std::string& file) const;
    // Writes a new table's file; fails when a table of that name exists already. The folder is
    // locked meanwhile, so that of two engines creating one table, one fails and none overwrites.
    void Create(std::string_view table, const TableData& data) const;
    // Rewrites a table under its lock. `snapshot` is what the caller read; it is brought up to date
    // first if the file changed since, and afterwards it is what the file holds. `change` edits a copy
    // and answers false when there is nothing to write.
    void Change(const std::string& file, std::shared_ptr<const TableData>& snapshot,
                const std::function<bool(TableData&)>& change) const;

private:
    std::string mPath;
};
