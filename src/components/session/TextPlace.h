#pragma once
// A place in a text as a person names it, line and column counted from 1, the column in characters,
// and the byte position it stands for. A line ends at LF, CRLF or CR, as TextBlock keeps them.
#include <cstdint>
#include <optional>

class TextBlock;

struct LinePlace {
    int64_t line = 1;
    int64_t column = 1;
};

// The line and column of the byte position (the text's end when past it).
LinePlace PlaceOf(const TextBlock& text, size_t position);
// The byte position of the place; a column past the line's end is its end. Nothing when the text has no
// such line, which a text changed since the place was taken may not.
std::optional<size_t> PositionOf(const TextBlock& text, const LinePlace& place);
