/*
 * Reads tokens by recursive descent into statement values, with one method for each piece of the
 * grammar. The whole text is cut into tokens first, and mPos then moves forward through them, one
 * token of lookahead being enough to choose a path. Accept methods step over a token only when it
 * matches, while Expect methods throw when it does not. A step is taken only after the token was
 * seen to be something other than End, so mPos cannot run past the list.
 */
#include "components/data/StatementParser.h"

#include "components/base/Failure.h"
#include "components/text/AsciiCase.h"

#include <climits>

namespace {

// One budget for each statement, shared by comparisons, Nots and opening parentheses.
constexpr int kMostComparisons = 200;

std::string Shown(const Token& token) {
    switch (token.kind) {
    case Token::Kind::End:
        return "the end of the text";
    case Token::Kind::LineBreak:
        return "a line break";
    case Token::Kind::Text:
        return "a quoted text";
    default:
        return "'" + token.text + "'";
    }
}

// The extension and delimited options are accepted with one value each and change nothing; the
// other three replace a delimiter. Keys may come in any order, and a repeated delimiter key
// overwrites the earlier value.
void SetOption(TableDelimiters& delimiters, const std::string& key, const std::string& value) {
    if (SameIgnoringCase(key, "extension")) {
        if (!SameIgnoringCase(value, "dat")) throw Failure("Table files always have the extension dat.");
    } else if (SameIgnoringCase(key, "delimited")) {
        if (!SameIgnoringCase(value, "true")) throw Failure("Only delimited table files can be made.");
    } else if (SameIgnoringCase(key, "RecordDelimiter")) {
        delimiters.record = value;
    } else if (SameIgnoringCase(key, "FieldDelimiter")) {
        delimiters.field = value;
    } else if (SameIgnoringCase(key, "TextQualifier")) {
        delimiters.qualifier = value;
    } else {
        throw Failure("The table option " + key + " is not known.");
    }
}

}  // namespace

std::vector<Statement> StatementParser::Parse(std::string_view text) {
    StatementParser parser(StatementLexer::Cut(text));
    std::vector<Statement> statements;
    for (;;) {
        // Line breaks are skipped only here, between statements. Inside a statement no method
        // accepts one, so it ends up as an unexpected token.
        while (parser.Peek().kind == Token::Kind::LineBreak)
            ++parser.mPos;
        if (parser.Peek().kind == Token::Kind::End) break;
        ++parser.mStatement;
        parser.mComparisons = 0;
        statements.push_back(parser.ParseStatement());
        // A line break is left in place for the loop above to skip. Semicolons between the rows of
        // an Insert do not reach this test, because ParseInsert takes them inside its parentheses.
        if (!parser.AcceptSymbol(";") && parser.Peek().kind != Token::Kind::LineBreak &&
            parser.Peek().kind != Token::Kind::End)
            parser.Fail("the end of the statement");
    }
    if (statements.empty()) throw Failure("The statement is empty.");
    return statements;
}

Statement StatementParser::ParseStatement() {
    if (AcceptWord("create")) return ParseCreate();
    if (AcceptWord("insert")) return ParseInsert();
    if (AcceptWord("select")) return ParseSelect();
    Fail("Create Table, Insert Into or Select");
}

CreateStatement StatementParser::ParseCreate() {
    ExpectWord("table");
    CreateStatement create;
    create.table = ParseName();
    ExpectSymbol("(");
    do {
        DataColumn column = ParseColumn();
        // Names that differ only in case count as the same column, since columns are later looked
        // up by name.
        for (const DataColumn& other : create.columns)
            if (SameIgnoringCase(other.name, column.name))
                throw Failure("The column " + column.name + " is named twice.");
        create.columns.push_back(std::move(column));
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
    if (Peek().kind == Token::Kind::Symbol && Peek().text == "[") create.delimiters = ParseOptions();
    return create;
}

DataColumn StatementParser::ParseColumn() {
    DataColumn column;
    column.name = ParseName();
    if (AcceptWord("integer")) {
        column.kind = DataColumn::Kind::Integer;
    } else if (AcceptWord("text")) {
        column.kind = DataColumn::Kind::Text;
    } else if (AcceptWord("string")) {
        // A String column is told from a Text column by its maxLength alone; its kind is left at
        // the default.
        ExpectSymbol("(");
        int64_t length = ParseNumber();
        if (length < 1 || length > 65535) Fail("a length from 1 to 65535");
        column.maxLength = static_cast<size_t>(length);
        ExpectSymbol(")");
    } else {
        Fail("the type Integer, String(n) or Text");
    }
    return column;
}

InsertStatement StatementParser::ParseInsert() {
    ExpectWord("into");
    InsertStatement insert;
    insert.table = ParseName();
    if (AcceptSymbol("(")) {
        insert.columns = ParseNames();
        ExpectSymbol(")");
    }
    ExpectWord("values");
    ExpectSymbol("(");
    // Commas separate values and semicolons separate rows, so (1, 'a'; 2, 'b') gives two rows of
    // two values. The number of values is not compared with the columns here; CheckedRow in the
    // runner does that.
    do {
        insert.rows.push_back(ParseRow());
    } while (AcceptSymbol(";"));
    ExpectSymbol(")");
    return insert;
}

DataRow StatementParser::ParseRow() {
    DataRow row;
    do {
        row.push_back(ParseLiteral());
    } while (AcceptSymbol(","));
    return row;
}

SelectStatement StatementParser::ParseSelect() {
    SelectStatement select;
    // A star leaves columns empty, which the runner takes as all columns of the table.
    if (!AcceptSymbol("*")) select.columns = ParseNames();
    if (AcceptWord("into")) {
        select.into = ParseName();
        if (Peek().kind == Token::Kind::Symbol && Peek().text == "[") select.intoDelimiters = ParseOptions();
    }
    ExpectWord("from");
    select.table = ParseName();
    // The clauses may follow in any order; ParseSelectClause refuses a second one of the same
    // kind.
    while (IsWord("where") || IsWord("order") || IsWord("split"))
        ParseSelectClause(select);
    if (select.into && !select.splitBy.empty())
        throw Failure("Statement " + std::to_string(mStatement) +
                      " cannot be read: a Select Into cannot have a Split By.");
    return select;
}

void StatementParser::ParseSelectClause(SelectStatement& select) {
    if (AcceptWord("where")) {
        if (select.where) Fail("one Where clause");
        select.where = ParseOr();
    } else if (AcceptWord("order")) {
        // An empty orderBy can stand for a clause not yet read, because ParseName never answers an
        // empty name.
        if (!select.orderBy.empty()) Fail("one Order By clause");
        ExpectWord("by");
        select.orderBy = ParseName();
        select.descending = AcceptWord("desc");
        // Ascending is the default, so Asc is only stepped over.
        if (!select.descending) AcceptWord("asc");
    } else {
        ExpectWord("split");
        if (!select.splitBy.empty()) Fail("one Split By clause");
        ExpectWord("by");
        select.splitBy = ParseNames();
    }
}

// [Key=value, ...], where a value may join quoted texts, words and chr$(n) with &.
TableDelimiters StatementParser::ParseOptions() {
    ExpectSymbol("[");
    TableDelimiters delimiters;
    do {
        std::string key = ParseName();
        ExpectSymbol("=");
        SetOption(delimiters, key, ParseOptionValue());
    } while (AcceptSymbol(","));
    ExpectSymbol("]");
    // The delimiters are judged together once the list is complete, with defaults for those not
    // named. A check after each key could refuse a pair that a later key makes valid.
    if (std::string problem = TableSchema::DelimiterProblem(delimiters); !problem.empty())
        throw Failure(problem);
    return delimiters;
}

std::string StatementParser::ParseOptionValue() {
    std::string value;
    do {
        const Token& token = Peek();
        // The words chr and chr$ are tested before plain words, which would otherwise be taken as
        // literal text. For example, chr$(13) & chr$(10) joins into a value of two bytes, CR LF.
        if (IsWord("chr$") || IsWord("chr")) {
            ++mPos;
            ExpectSymbol("(");
            int64_t code = ParseNumber();
            if (code < 1 || code > 255) Fail("a character code from 1 to 255");
            ExpectSymbol(")");
            value += static_cast<char>(code);
        } else if (token.kind == Token::Kind::Text || token.kind == Token::Kind::Word ||
                   token.kind == Token::Kind::Number) {
            value += token.text;
            ++mPos;
        } else {
            Fail("an option value");
        }
    } while (AcceptSymbol("&"));
    return value;
}

// Or binds weakest, then And, then Not. So a = 1 Or b = 2 And c = 3 becomes Or(a = 1, And(b = 2, c
// = 3)), and repeated Ors nest to the left.
Condition StatementParser::ParseOr() {
    Condition condition = ParseAnd();
    while (AcceptWord("or"))
        condition = Condition::Join(Condition::Kind::Or, std::move(condition), ParseAnd());
    return condition;
}

Condition StatementParser::ParseAnd() {
    Condition condition = ParseNot();
    while (AcceptWord("and"))
        condition = Condition::Join(Condition::Kind::And, std::move(condition), ParseNot());
    return condition;
}

Condition StatementParser::ParseNot() {
    if (AcceptWord("not")) {
        // Counted before the recursive call, so a long run of Nots or opening parentheses is
        // stopped before it can use up the stack of the parser itself.
        if (++mComparisons > kMostComparisons) Fail("fewer Nots");
        return Condition::Negate(ParseNot());
    }
    if (!AcceptSymbol("(")) return ParseComparison();
    if (++mComparisons > kMostComparisons) Fail("fewer parentheses");
    Condition inner = ParseOr();
    ExpectSymbol(")");
    return inner;
}

Condition StatementParser::ParseComparison() {
    // Conditions are evaluated by recursion, so their number bounds the depth of the stack.
    if (++mComparisons > kMostComparisons)
        Fail("at most " + std::to_string(kMostComparisons) + " comparisons");
    // The column stands on the left and the literal on the right; 5 < a is refused here because 5
    // is not a name.
    std::string column = ParseName();
    static const std::pair<std::string_view, Condition::Op> operators[] = {
        {"=", Condition::Op::Equal},          {"<>", Condition::Op::NotEqual},
        {"!=", Condition::Op::NotEqual},      {"<", Condition::Op::Less},
        {"<=", Condition::Op::LessOrEqual},   {">", Condition::Op::Greater},
        {">=", Condition::Op::GreaterOrEqual}};
    // The order of the table does not matter: the lexer has already cut <= as one token, and
    // AcceptSymbol compares whole tokens.
    for (const auto& [symbol, op] : operators)
        if (AcceptSymbol(symbol)) return Condition::Comparison(std::move(column), op, ParseLiteral());
    Fail("a comparison (=, <>, <, <=, >, >=)");
}

DataValue StatementParser::ParseLiteral() {
    const Token& token = Peek();
    if (token.kind == Token::Kind::Text) {
        // The reference stays valid after the step, because the token list does not change during
        // parsing.
        ++mPos;
        return DataValue(token.text);
    }
    if (AcceptWord("null")) return DataValue();
    // The lexer cuts a minus as a symbol of its own, so the sign is read here and applied after
    // the digits were checked.
    bool negative = AcceptSymbol("-");
    if (Peek().kind != Token::Kind::Number) Fail("a number, a quoted text or Null");
    int64_t number = ParseNumber();
    return DataValue(negative ? -number : number);
}

std::vector<std::string> StatementParser::ParseNames() {
    std::vector<std::string> names;
    do {
        names.push_back(ParseName());
    } while (AcceptSymbol(","));
    return names;
}

std::string StatementParser::ParseName() {
    const Token& token = Peek();
    if (token.kind != Token::Kind::Word || !TableSchema::IsName(token.text)) Fail("a name");
    ++mPos;
    return token.text;
}

int64_t StatementParser::ParseNumber() {
    const Token& token = Peek();
    int64_t number = 0;
    // The limit keeps values within 32 bits, the range that the table file reader accepts for an
    // Integer column.
    if (token.kind != Token::Kind::Number || !DataValue::ParseWhole(token.text, number) || number > INT32_MAX)
        Fail("a whole number up to 2147483647");
    ++mPos;
    return number;
}

bool StatementParser::IsWord(std::string_view keyword) const {
    return Peek().kind == Token::Kind::Word && SameIgnoringCase(Peek().text, keyword);
}

bool StatementParser::AcceptWord(std::string_view keyword) {
    if (!IsWord(keyword)) return false;
    ++mPos;
    return true;
}

void StatementParser::ExpectWord(std::string_view keyword) {
    if (!AcceptWord(keyword)) Fail(std::string(keyword));
}

bool StatementParser::AcceptSymbol(std::string_view symbol) {
    if (Peek().kind != Token::Kind::Symbol || Peek().text != symbol) return false;
    ++mPos;
    return true;
}

void StatementParser::ExpectSymbol(std::string_view symbol) {
    if (!AcceptSymbol(symbol)) Fail("'" + std::string(symbol) + "'");
}

// Names the token at mPos as the one found, so a check should call this before stepping over the
// token it objects to.
void StatementParser::Fail(const std::string& expected) const {
    throw Failure("Statement " + std::to_string(mStatement) + " cannot be read: expected " + expected +
                  " at character " + std::to_string(Peek().offset + 1) + ", found " + Shown(Peek()) + ".");
}
