#pragma once
// Reads statement text: one statement, or several each ended by a line break (CR LF) or a semicolon.
// Keywords and names are matched without regard to case. Nothing runs until all of the text has
// been read, so a mistake in the third statement leaves the first two undone.
#include "components/data/Statement.h"
#include "components/data/StatementLexer.h"

#include <string_view>
#include <vector>

class StatementParser {
public:
    // Fails with a message that names the statement and the place for anything it cannot read.
    static std::vector<Statement> Parse(std::string_view text);

private:
    explicit StatementParser(std::vector<Token> tokens) : mTokens(std::move(tokens)) {}

    Statement ParseStatement();
    CreateStatement ParseCreate();
    DataColumn ParseColumn();
    InsertStatement ParseInsert();
    DataRow ParseRow();
    SelectStatement ParseSelect();
    void ParseSelectClause(SelectStatement& select);
    TableDelimiters ParseOptions();
    std::string ParseOptionValue();
    Condition ParseOr();
    Condition ParseAnd();
    Condition ParseNot();
    Condition ParseComparison();
    DataValue ParseLiteral();
    std::vector<std::string> ParseNames();
    std::string ParseName();
    int64_t ParseNumber();

    const Token& Peek() const { return mTokens[mPos]; }
    bool IsWord(std::string_view keyword) const;
    bool AcceptWord(std::string_view keyword);
    void ExpectWord(std::string_view keyword);
    bool AcceptSymbol(std::string_view symbol);
    void ExpectSymbol(std::string_view symbol);
    [[noreturn]] void Fail(const std::string& expected) const;

    std::vector<Token> mTokens;
    size_t mPos = 0;
    size_t mStatement = 0;
    int mComparisons = 0;
};
