#pragma once
// One value of a table: a whole number, a text, or empty (a field that holds nothing). The three are
// kept apart because a table file tells them apart: an empty text is not the same as no value.
//
// A text read from a table file stays in the file's bytes, which the value keeps alive: reading a
// 200 MB table then copies none of its texts, and touching that much fresh memory twice was most of
// what opening a large table cost. Values the engine hands out hold their own bytes (Detached), so
// that a caller who keeps one text does not keep the whole file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

class DataValue {
public:
    DataValue() = default;
    DataValue(int number) : mValue(int64_t{number}) {}
    DataValue(int64_t number) : mValue(number) {}
    DataValue(std::string text);
    DataValue(std::string_view text) : DataValue(std::string(text)) {}
    DataValue(const char* text) : DataValue(std::string(text)) {}
    // A text that is part of `bytes`, which stay alive as long as the value does.
    static DataValue Slice(std::shared_ptr<const std::string> bytes, std::string_view text);
    // The same value; a text holds its own bytes, not those it was sliced from.
    DataValue Detached() const;

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(mValue); }
    bool IsNumber() const { return std::holds_alternative<int64_t>(mValue); }
    bool IsText() const { return std::holds_alternative<Stored>(mValue); }

    // The number; a text gives the number its leading digits make (0 without any), empty gives 0.
    int64_t Number() const;
    // The text; a number gives its decimal digits, empty gives "".
    std::string Text() const;
    // The stored text itself, without a copy; only for a value that IsText.
    std::string_view TextRef() const { return std::get<Stored>(mValue).text; }

    bool operator==(const DataValue& other) const;

    // The order of rows: empty first, then numbers by value, then texts, letters compared without
    // regard to ASCII case and ties broken byte by byte, so that only equal values compare equal.
    static int Compare(const DataValue& a, const DataValue& b);

    // A whole number written in decimal, with an optional minus sign and nothing else.
    static bool ParseWhole(std::string_view text, int64_t& number);

private:
    struct Stored {
        std::shared_ptr<const std::string> bytes;
        std::string_view text;
    };

    std::variant<std::monostate, int64_t, Stored> mValue;
};
