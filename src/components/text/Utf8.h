#pragma once
// Well-formed UTF-8, as all of Penwick checks it: no overlong forms, no surrogates, nothing past
// U+10FFFF.
#include <cstddef>
#include <string_view>

namespace Utf8 {

constexpr bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes of a character, told by its first byte alone (a byte that cannot start one counts as one).
constexpr size_t LengthFromLead(char lead) {
    const auto c = static_cast<unsigned char>(lead);
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// The bytes of the well-formed character that text starts with; 0 when it starts with none.
size_t SequenceLength(std::string_view text);
bool IsValid(std::string_view text);
// How many bytes at the start of text are well-formed characters.
size_t ValidPrefix(std::string_view text);
// How many bytes at the end of a piece begin a character that goes on past it (0 to 3).
size_t UnfinishedTail(std::string_view piece);

}  // namespace Utf8
