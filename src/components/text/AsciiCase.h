#pragma once
// Letter case folded for the ASCII letters only. The names Penwick compares this way (HTML names, file
// extensions, column names, charsets, month names) are ASCII; every other byte, a piece of a UTF-8
// character included, passes through unchanged whatever the locale says.
#include <algorithm>
#include <string>
#include <string_view>

// Plain arithmetic without a branch, so that a loop over a buffer becomes vector instructions: lowering
// a 4 MB slice of a search then costs less than a millisecond.
constexpr char AsciiLower(char c) {
    const auto u = static_cast<unsigned char>(c);
    return static_cast<char>(u + ((static_cast<unsigned char>(u - 'A') < 26u) << 5));
}

// Inline: searches call it at every candidate position.
inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string AsciiLowered(std::string_view text);
// Negative, zero or positive as a sorts before, with or after b, letters compared as lower case and
// bytes as unsigned.
int CompareIgnoringCase(std::string_view a, std::string_view b);
