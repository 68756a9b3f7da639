#pragma once
// Cuts statement text into words, numbers, quoted texts, symbols and line breaks. A quoted text is
// 'like this', with '' standing for one quote; it may span lines.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Token {
    enum class Kind { Word, Number, Text, Symbol, LineBreak, End };
    Kind kind = Kind::End;
    std::string text;  // a Text token's value, without its quotes
    size_t offset = 0;
};

class StatementLexer {
public:
    // Fails for a character that no statement uses and for a quoted text that is not closed.
    static std::vector<Token> Cut(std::string_view text);
};
