#pragma once
// One value of a table: a whole number, a text, or empty (a field that holds nothing). The three are
// kept apart because a table file tells them apart: an empty text is not the same as no value.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

class DataValue {
public:
    DataValue() = default;
    DataValue(int number) : mValue(int64_t{number}) {}
    DataValue(int64_t number) : mValue(number) {}
    DataValue(std::string text) : mValue(std::move(text)) {}
    DataValue(std::string_view text) : mValue(std::string(text)) {}
    DataValue(const char* text) : mValue(std::string(text)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(mValue); }
    bool IsNumber() const { return std::holds_alternative<int64_t>(mValue); }
    bool IsText() const { return std::holds_alternative<std::string>(mValue); }

    // The number; a text gives the number its leading digits make (0 without any), empty gives 0.
    int64_t Number() const;
    // The text; a number gives its decimal digits, empty gives "".
    std::string Text() const;
    // The stored text itself, without a copy; only for a value that IsText.
    const std::string& TextRef() const { return std::get<std::string>(mValue); }

    bool operator==(const DataValue& other) const = default;

    // The order of rows: empty first, then numbers by value, then texts, letters compared without
    // regard to ASCII case and ties broken byte by byte, so that only equal values compare equal.
    static int Compare(const DataValue& a, const DataValue& b);

    // A whole number written in decimal, with an optional minus sign and nothing else.
    static bool ParseWhole(std::string_view text, int64_t& number);

private:
    std::variant<std::monostate, int64_t, std::string> mValue;
};
