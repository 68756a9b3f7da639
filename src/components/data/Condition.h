#pragma once
// A Where clause: comparisons of a column with a value (=, <>, !=, <, <=, >, >=), joined by And, Or
// and Not. The values are data taken from the statement's literals; they are compared, never
// parsed again.
#include "components/data/TableFile.h"

#include <memory>
#include <string>
#include <vector>

class Condition {
public:
    enum class Kind { Compare, And, Or, Not };
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

    static Condition Comparison(std::string column, Op op, DataValue value);
    static Condition Join(Kind kind, Condition left, Condition right);
    static Condition Negate(Condition inner);

    // Resolves the column names against a table and turns each value into its column's type; fails
    // for a column the table lacks or a value that column cannot be compared with.
    void Bind(const TableSchema& schema, const std::string& table);
    // True when the row meets the condition. An empty field meets no comparison.
    bool Test(const DataRow& row) const;

private:
    Kind mKind = Kind::Compare;
    Op mOp = Op::Equal;
    std::string mColumnName;
    int mColumn = -1;
    DataValue mValue;
    std::vector<Condition> mParts;
};
