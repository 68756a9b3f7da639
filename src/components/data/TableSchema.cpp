/*
 * Decides what may enter a table: Check turns a value into the form its column stores or throws a
 * Failure, while DelimiterProblem and IsName only report their verdict and leave the reaction to
 * the caller. Column lookups all go through Find, so Require and IdColumn ignore case as it does.
 * Lengths of texts are counted in characters, but those of delimiters, names and quoted excerpts
 * in bytes.
 */
#include "components/data/TableSchema.h"

#include "components/base/Failure.h"
#include "components/text/AsciiCase.h"
#include "components/text/Utf8.h"

#include <array>
#include <climits>

namespace {

constexpr size_t kLongestDelimiter = 8;
constexpr size_t kQuotedLength = 40;

// The underscore counts as a letter here, which is how IsName comes to accept it in first place
// too.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A value quoted in a message is cut short: a 10 MB text must not become a 10 MB message box.
std::string Quoted(const std::string& text) {
    if (text.size() <= kQuotedLength) return "'" + text + "'";
    size_t cut = kQuotedLength;
    // Steps back while the first byte cut off continues a character: if a three-byte character
    // fills bytes 39 to 41, the cut moves from 40 to 39. The check for 0 ends the loop for text
    // that is not valid UTF-8, which an Integer column can pass in here.
    while (cut > 0 && Utf8::IsContinuation(text[cut]))
        --cut;
    return "'" + text.substr(0, cut) + "...'";
}

// Counts the bytes that start a character, so a two-byte "é" is one. The count is only meaningful
// for valid UTF-8, which Check makes sure of first.
size_t CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (char c : utf8)
        count += !Utf8::IsContinuation(c);
    return count;
}

}  // namespace

std::string DataColumn::TypeName() const {
    if (kind == Kind::Integer) return "Integer";
    return maxLength ? "String(" + std::to_string(maxLength) + ")" : "Text";
}

int TableSchema::Find(std::string_view name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (SameIgnoringCase(columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

int TableSchema::Require(std::string_view name, std::string_view table) const {
    int index = Find(name);
    if (index < 0)
        throw Failure("The table " + std::string(table) + " has no column " + std::string(name) + ".");
    return index;
}

int TableSchema::IdColumn() const {
    // The first column named ID decides: if it holds text the answer is -1, even if a later one
    // holds whole numbers.
    int index = Find("ID");
    return index >= 0 && columns[index].kind == DataColumn::Kind::Integer ? index : -1;
}

DataValue TableSchema::Check(size_t column, const DataValue& value) const {
    const DataColumn& target = columns.at(column);
    // An empty value passes for every column, whatever its type.
    if (value.IsEmpty()) return value;
    if (target.kind == DataColumn::Kind::Integer) {
        int64_t number = value.IsNumber() ? value.Number() : 0;
        // A text that reads as a whole number is accepted and stored as a number.
        bool whole = value.IsNumber() || DataValue::ParseWhole(value.TextRef(), number);
        // The number is held in 64 bits, so 2147483648 can be recognised and refused instead of
        // wrapping around.
        if (!whole || number < INT32_MIN || number > INT32_MAX)
            throw Failure(target.name + " takes a whole number from -2147483648 to 2147483647, not " +
                          Quoted(value.Text()) + ".");
        return DataValue(number);
    }
    std::string text = value.Text();
    if (!Utf8::IsValid(text))
        throw Failure(target.name + " takes UTF-8 text; the value given is not valid UTF-8.");
    // Valid UTF-8 cannot hold the default delimiter bytes, so this matters for tables with other
    // delimiters, such as a comma.
    if (HoldsDelimiterByte(text))
        throw Failure(target.name + " cannot hold the value " + Quoted(text) +
                      ": it contains a delimiter of the table's file.");
    if (target.maxLength && CharacterCount(text) > target.maxLength)
        throw Failure(target.name + " holds at most " + std::to_string(target.maxLength) + " characters; " +
                      Quoted(text) + " is longer.");
    return DataValue(std::move(text));
}

// One byte of a longer delimiter is enough: with "\r\n" between records, a lone "\n" in a text is
// refused as well.
bool TableSchema::HoldsDelimiterByte(std::string_view text) const {
    std::array<bool, 256> special{};
    for (const std::string* part : {&delimiters.record, &delimiters.field, &delimiters.qualifier})
        for (unsigned char c : *part)
            special[c] = true;
    // Read as unsigned, since a plain char may be negative from 0x80 up and would index outside
    // the array.
    for (unsigned char c : text)
        if (special[c]) return true;
    return false;
}

std::string TableSchema::DelimiterProblem(const TableDelimiters& delimiters) {
    // For each byte, the number (1 to 3) of the delimiter that uses it, or 0. A byte may repeat
    // within one delimiter, as in "||", but "\r\n" for records and "\n" for fields collide on
    // "\n".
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
