#pragma once
// Runs parsed statements against the tables of one data folder.
#include "components/data/DataFolder.h"
#include "components/data/ResultSet.h"
#include "components/data/Statement.h"

#include <memory>
#include <optional>
#include <string>

// The rows a Select leaves open, with the table they came from.
struct SelectResult {
    std::string file;
    std::string table;
    std::shared_ptr<const TableData> data;
    ResultSet rows;
};

class StatementRunner {
public:
    explicit StatementRunner(const DataFolder& folder) : mFolder(folder) {}

    // Answers the rows of a Select; nothing for a statement that only writes.
    std::optional<SelectResult> Run(const Statement& statement) const;

private:
    void Create(const CreateStatement& create) const;
    void Insert(const InsertStatement& insert) const;
    // The rows of the table that pass the Where clause, in the statement's order.
    SelectResult Select(const SelectStatement& select) const;
    void SelectInto(const SelectStatement& select) const;
    std::string ExistingTable(const std::string& table) const;

    const DataFolder& mFolder;
};
