#include "components/data/TableSchema.h"

#include "components/base/Failure.h"

#include <array>
#include <climits>
#include <cstring>

namespace {

constexpr size_t kLongestDelimiter = 8;
constexpr size_t kQuotedLength = 40;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A value quoted in a message is cut short: a 10 MB text must not become a 10 MB message box.
std::string Quoted(const std::string& text) {
    if (text.size() <= kQuotedLength) return "'" + text + "'";
    size_t cut = kQuotedLength;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "'" + text.substr(0, cut) + "...'";
}

size_t CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The length of the UTF-8 sequence that starts at text[i], or 0 when it is not a valid one
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t SequenceLength(std::string_view text, size_t i) {
    unsigned char lead = text[i];
    size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    unsigned char second = text[i + 1];
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

bool IsAsciiBlock(std::string_view text, size_t i) {
    uint64_t block;
    std::memcpy(&block, text.data() + i, sizeof block);
    return (block & 0x8080808080808080ull) == 0;
}

}  // namespace

std::string DataColumn::TypeName() const {
    if (kind == Kind::Integer) return "Integer";
    return maxLength ? "String(" + std::to_string(maxLength) + ")" : "Text";
}

int TableSchema::Find(std::string_view name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (SameName(columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

int TableSchema::Require(std::string_view name, std::string_view table) const {
    int index = Find(name);
    if (index < 0)
        throw Failure("The table " + std::string(table) + " has no column " + std::string(name) + ".");
    return index;
}

int TableSchema::IdColumn() const {
    int index = Find("ID");
    return index >= 0 && columns[index].kind == DataColumn::Kind::Integer ? index : -1;
}

DataValue TableSchema::Check(size_t column, const DataValue& value) const {
    const DataColumn& target = columns.at(column);
    if (value.IsEmpty()) return value;
    if (target.kind == DataColumn::Kind::Integer) {
        int64_t number = value.IsNumber() ? value.Number() : 0;
        bool whole = value.IsNumber() || DataValue::ParseWhole(value.TextRef(), number);
        if (!whole || number < INT32_MIN || number > INT32_MAX)
            throw Failure(target.name + " takes a whole number from -2147483648 to 2147483647, not " +
                          Quoted(value.Text()) + ".");
        return DataValue(number);
    }
    std::string text = value.Text();
    if (!IsUtf8(text)) throw Failure(target.name + " takes UTF-8 text; the value given is not valid UTF-8.");
    if (HoldsDelimiterByte(text))
        throw Failure(target.name + " cannot hold the value " + Quoted(text) +
                      ": it contains a delimiter of the table's file.");
    if (target.maxLength && CharacterCount(text) > target.maxLength)
        throw Failure(target.name + " holds at most " + std::to_string(target.maxLength) + " characters; " +
                      Quoted(text) + " is longer.");
    return DataValue(std::move(text));
}

bool TableSchema::HoldsDelimiterByte(std::string_view text) const {
    std::array<bool, 256> special{};
    for (const std::string* part : {&delimiters.record, &delimiters.field, &delimiters.qualifier})
        for (unsigned char c : *part)
            special[c] = true;
    for (unsigned char c : text)
        if (special[c]) return true;
    return false;
}

std::string TableSchema::DelimiterProblem(const TableDelimiters& delimiters) {
    std::array<int, 256> owner{};
    int part = 0;
    for (const std::string* value : {&delimiters.record, &delimiters.field, &delimiters.qualifier}) {
        ++part;
        if (value->empty() || value->size() > kLongestDelimiter)
            return "A delimiter and the text qualifier must each be 1 to 8 characters long.";
        for (unsigned char c : *value) {
            if ((c >= '0' && c <= '9') || c == '-')
                return "A delimiter or the text qualifier cannot hold digits or a minus sign.";
            if (owner[c] && owner[c] != part)
                return "The record delimiter, the field delimiter and the text qualifier "
                       "must not share a character.";
            owner[c] = part;
        }
    }
    return {};
}

bool TableSchema::IsName(std::string_view name) {
    if (name.empty() || name.size() > 64 || !IsAsciiLetter(name[0])) return false;
    for (char c : name)
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

bool TableSchema::SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool TableSchema::IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size() && IsAsciiBlock(text, i)) {
            i += 8;
        } else if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
        } else {
            size_t length = SequenceLength(text, i);
            if (length == 0) return false;
            i += length;
        }
    }
    return true;
}
