/*
 * Builds a condition as a tree, with comparisons as leaves, and tests rows against it. Bind has to
 * run before Test, because it sets the column index and the converted value that each comparison
 * reads; until then the index is -1.
 */
#include "components/data/Condition.h"

#include "components/base/Failure.h"

Condition Condition::Comparison(std::string column, Op op, DataValue value) {
    Condition condition;
    condition.mColumnName = std::move(column);
    condition.mOp = op;
    condition.mValue = std::move(value);
    return condition;
}

Condition Condition::Join(Kind kind, Condition left, Condition right) {
    Condition condition;
    condition.mKind = kind;
    condition.mParts.push_back(std::move(left));
    condition.mParts.push_back(std::move(right));
    return condition;
}

Condition Condition::Negate(Condition inner) {
    Condition condition;
    condition.mKind = Kind::Not;
    condition.mParts.push_back(std::move(inner));
    return condition;
}

void Condition::Bind(const TableSchema& schema, const std::string& table) {
    for (Condition& part : mParts)
        part.Bind(schema, table);
    // And, Or and Not have no column of their own; binding their parts above was all they needed.
    if (mKind != Kind::Compare) return;
    mColumn = schema.Require(mColumnName, table);
    const DataColumn& column = schema.columns[mColumn];
    if (mValue.IsEmpty()) throw Failure("Null cannot be compared with " + column.name + ".");
    int64_t number = 0;
    if (column.kind == DataColumn::Kind::Text) {
        // A number compared with a text column becomes text, so that both sides are of one kind.
        mValue = DataValue(mValue.Text());
    } else if (mValue.IsText()) {
        // The text '12' is compared as the number 12, while 'abc' fails here, before a row is
        // tested.
        if (!DataValue::ParseWhole(mValue.TextRef(), number))
            throw Failure(column.name + " holds whole numbers; it cannot be compared with '" +
                          std::string(mValue.TextRef()) + "'.");
        mValue = DataValue(number);
    }
}

bool Condition::Test(const DataRow& row) const {
    switch (mKind) {
    case Kind::And:
        return mParts[0].Test(row) && mParts[1].Test(row);
    case Kind::Or:
        return mParts[0].Test(row) || mParts[1].Test(row);
    case Kind::Not:
        // Plain true or false logic: a comparison on an empty field is false, so Not around it is
        // true.
        return !mParts[0].Test(row);
    case Kind::Compare:
        break;
    }
    const DataValue& field = row[mColumn];
    // This holds for NotEqual too: an empty field does not count as different from the value.
    if (field.IsEmpty()) return false;
    int order = DataValue::Compare(field, mValue);
    switch (mOp) {
    case Op::Equal:
        return order == 0;
    case Op::NotEqual:
        return order != 0;
    case Op::Less:
        return order < 0;
    case Op::LessOrEqual:
        return order <= 0;
    case Op::Greater:
        return order > 0;
    case Op::GreaterOrEqual:
        return order >= 0;
    }
    return false;
}
