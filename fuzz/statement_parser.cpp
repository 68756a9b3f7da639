// Statement text from anywhere: whatever the parser accepts must also bind to a table and be tested on
// its rows without a fault, since a Where clause reaches the rows of every table it names. Anything
// but a Failure (the engine's way of saying "cannot read this") escaping is a finding.
#include "components/base/Failure.h"
#include "components/data/StatementParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

namespace {

// The snippet table's columns, with rows of each kind of value a field may hold.
TableSchema SnippetSchema() {
    TableSchema schema;
    auto column = [&](const char* name, DataColumn::Kind kind, size_t maxLength = 0) {
        schema.columns.push_back({name, kind, maxLength});
    };
    column("ID", DataColumn::Kind::Integer);
    column("Name", DataColumn::Kind::Text, 50);
    column("Date", DataColumn::Kind::Text);
    column("AuthorsID", DataColumn::Kind::Integer);
    column("SnippetTypesID", DataColumn::Kind::Integer);
    column("CodeText", DataColumn::Kind::Text);
    return schema;
}

void TestCondition(Condition condition, const TableSchema& schema) {
    static const DataRow rows[] = {
        {DataValue(2), DataValue("HTML5 page"), DataValue("03/14/2024"), DataValue(2), DataValue(2),
         DataValue("<!DOCTYPE html>\r\n")},
        {DataValue(-1), DataValue(""), DataValue(), DataValue(), DataValue(-1), DataValue("")},
        {DataValue(), DataValue(), DataValue(), DataValue(), DataValue(), DataValue()},
    };
    try {
        condition.Bind(schema, "ProcedureLib");
    } catch (const Failure&) {
        return;  // a column the table lacks, or a value it cannot be compared with
    }
    for (const DataRow& row : rows)
        condition.Test(row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TableSchema schema = SnippetSchema();
    std::vector<Statement> statements;
    try {
        statements = StatementParser::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Failure&) {
        return 0;
    }
    for (const Statement& statement : statements)
        if (const auto* select = std::get_if<SelectStatement>(&statement); select && select->where)
            TestCondition(*select->where, schema);
    return 0;
}
