/*
 * Turns statement text into a flat list of tokens in one pass from left to right, closed by an End
 * token. The character at the current place decides the kind of token, and the code then finds
 * where that token stops. Each token keeps its offset in the text so that later messages can point
 * at the place.
 */
#include "components/data/StatementLexer.h"

#include "components/base/Failure.h"

namespace {

bool IsWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsWordPart(char c) {
    return IsWordStart(c) || IsDigit(c);
}

[[noreturn]] void Fail(const std::string& what, size_t offset) {
    throw Failure("The statement cannot be read: " + what + " at character " + std::to_string(offset + 1) +
                  ".");
}

// A character as a message can show it: printable ASCII as itself, anything else as its code.
std::string Shown(char c) {
    // A plain char may be negative, and code >> 4 would then be no valid index into digits.
    auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) return "'" + std::string(1, c) + "'";
    static const char digits[] = "0123456789ABCDEF";
    return std::string("with code 0x") + digits[code >> 4] + digits[code & 15];
}

// Appends the text to value and answers the offset after the closing quote; 'it''s' gives it's. An
// unclosed text is reported at its opening quote.
size_t QuotedEnd(std::string_view text, size_t start, std::string& value) {
    for (size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] != '\'') {
            value += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\'') {
            value += '\'';
            ++i;
        } else {
            return i + 1;
        }
    }
    Fail("a quoted text is not closed", start);
}

// Two-character symbols are tried first, or <= would be cut into < and =. Answers 0 for a
// character that begins no symbol, such as a ! without =.
size_t SymbolLength(std::string_view rest) {
    for (std::string_view two : {"<=", ">=", "<>", "!="})
        if (rest.starts_with(two)) return 2;
    return std::string_view("(),;*[]=<>&-").find(rest[0]) != std::string_view::npos ? 1 : 0;
}

}  // namespace

std::vector<Token> StatementLexer::Cut(std::string_view text) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        Token token;
        token.offset = i;
        size_t end = i + 1;
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        } else if (c == '\r' || c == '\n') {
            token.kind = Token::Kind::LineBreak;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++end;
        } else if (c == '\'') {
            token.kind = Token::Kind::Text;
            end = QuotedEnd(text, i, token.text);
        } else if (IsWordStart(c) || IsDigit(c)) {
            token.kind = IsDigit(c) ? Token::Kind::Number : Token::Kind::Word;
            while (end < text.size() && IsWordPart(text[end]))
                ++end;
            if (token.kind == Token::Kind::Word && end < text.size() && text[end] == '$') ++end;
            token.text = std::string(text.substr(i, end - i));
            // The loop above also takes letters after digits, so 12ab arrives here whole and is
            // refused instead of becoming 12 and ab.
            if (token.kind == Token::Kind::Number &&
                token.text.find_first_not_of("0123456789") != std::string::npos)
                Fail("'" + token.text + "' is neither a number nor a name", i);
        } else if (size_t length = SymbolLength(text.substr(i))) {
            token.kind = Token::Kind::Symbol;
            end = i + length;
            token.text = std::string(text.substr(i, length));
        } else {
            Fail("unexpected character " + Shown(c), i);
        }
        tokens.push_back(std::move(token));
        i = end;
    }
    // The parser peeks without a bounds check and relies on this last token to stop it.
    tokens.push_back(Token{Token::Kind::End, "", text.size()});
    return tokens;
}
