/*
 * Compares and converts values that hold nothing, a number or a text. A text is a view plus a
 * shared owner of the bytes it looks into, so copying a value copies no characters. Equality and
 * order both tell the kinds apart first: the number 5 and the text "5" differ.
 */
#include "components/data/DataValue.h"

#include "components/text/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// Case is ignored first, then bytes decide: "A" (65) comes before "a" (97).
int CompareText(std::string_view a, std::string_view b) {
    if (const int folded = CompareIgnoringCase(a, b)) return folded;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Leading blanks, a sign and the digits after them; digits past what 64 bits hold saturate.
int64_t LeadingNumber(std::string_view text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) return 0;
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    int64_t number = 0;
    const int64_t limit = std::numeric_limits<int64_t>::max() / 10;
    // Stops at the first character that is no digit: " -12abc" gives -12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (number > limit) return negative ? std::numeric_limits<int64_t>::min() : limit * 10;
        number = number * 10 + (text[i] - '0');
    }
    return negative ? -number : number;
}

}  // namespace

DataValue::DataValue(std::string text) {
    auto bytes = std::make_shared<const std::string>(std::move(text));
    // Taken before the pointer is moved away; the string itself stays where it is, so the view
    // remains valid.
    std::string_view view = *bytes;
    mValue = Stored{std::move(bytes), view};
}

DataValue DataValue::Slice(std::shared_ptr<const std::string> bytes, std::string_view text) {
    DataValue value;
    value.mValue = Stored{std::move(bytes), text};
    return value;
}

DataValue DataValue::Detached() const {
    if (!IsText()) return *this;
    const Stored& stored = std::get<Stored>(mValue);
    // A view as long as its bytes covers them all and can be shared; a shorter one is copied out.
    return stored.bytes->size() == stored.text.size() ? *this : DataValue(stored.text);
}

bool DataValue::operator==(const DataValue& other) const {
    if (mValue.index() != other.mValue.index()) return false;
    if (IsText()) return TextRef() == other.TextRef();
    return IsEmpty() || Number() == other.Number();
}

int64_t DataValue::Number() const {
    if (IsNumber()) return std::get<int64_t>(mValue);
    if (IsText()) return LeadingNumber(TextRef());
    return 0;
}

std::string DataValue::Text() const {
    if (IsNumber()) return std::to_string(std::get<int64_t>(mValue));
    if (IsText()) return std::string(TextRef());
    return {};
}

int DataValue::Compare(const DataValue& a, const DataValue& b) {
    // The index follows the order of the variant's types, so rearranging those would change how
    // rows sort.
    if (a.mValue.index() != b.mValue.index()) return a.mValue.index() < b.mValue.index() ? -1 : 1;
    if (a.IsNumber()) {
        int64_t x = a.Number(), y = b.Number();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    return a.IsText() ? CompareText(a.TextRef(), b.TextRef()) : 0;
}

bool DataValue::ParseWhole(std::string_view text, int64_t& number) {
    if (text.empty() || text.front() == '+') return false;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, number);
    // Characters left over fail, as does a number beyond 64 bits; "12a" fails with number already
    // set to 12.
    return error == std::errc() && stop == end;
}
