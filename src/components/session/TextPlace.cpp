/*
 * Converts between a byte position in a text and a line and column, the column counted in UTF-8
 * characters. Both directions go through Walk, so they agree on where lines break: at CR, LF or
 * CRLF. Each call walks from the start of the text until its answer is known.
 */
#include "components/session/TextPlace.h"

#include "components/text/TextBlock.h"

namespace {
bool StartsCharacter(int byte) {
    return (byte & 0xC0) != 0x80;
}

constexpr int kEnd = -1;  // what see is given after the last byte

// Walks the text byte by byte, counting lines as TextBlock breaks them, until see answers true.
template <class See> void Walk(const TextBlock& text, See&& see) {
    bool done = false;
    bool afterCr = false;
    int64_t line = 1;
    size_t at = 0;
    text.ForEachPiece([&](const char* bytes, size_t size) {
        for (size_t i = 0; i < size && !done; ++i, ++at) {
            const char c = bytes[i];
            // The LF of a CRLF belongs to the break the CR began.
            const bool breakEnds = c == '\r' || (c == '\n' && !afterCr);
            const bool secondHalf = c == '\n' && afterCr;
            afterCr = c == '\r';
            // The cast through unsigned char keeps a byte 0xFF from reaching see as -1, which is
            // kEnd.
            done = see(at, line, static_cast<int>(static_cast<unsigned char>(c)), secondHalf);
            if (breakEnds) ++line;
        }
    });
    if (!done) see(at, line, kEnd, false);
}
}  // namespace

LinePlace PlaceOf(const TextBlock& text, size_t position) {
    LinePlace place;
    int64_t lineSeen = 1;
    Walk(text, [&](size_t at, int64_t line, int c, bool) {
        if (line != lineSeen) {
            lineSeen = line;
            place.column = 1;
        }
        place.line = line;
        if (at >= position || c == kEnd) return true;
        if (c != '\r' && c != '\n' && StartsCharacter(c)) ++place.column;
        return false;
    });
    return place;
}

std::optional<size_t> PositionOf(const TextBlock& text, const LinePlace& place) {
    std::optional<size_t> found;
    int64_t column = 1;
    Walk(text, [&](size_t at, int64_t line, int c, bool secondHalf) {
        if (line < place.line || secondHalf) return false;
        if (line > place.line) return true;
        const bool lineEnds = c == '\r' || c == '\n' || c == kEnd;
        if (!lineEnds && !StartsCharacter(c)) return false;
        // A column beyond the line stops at its break or at the end of the text; a line beyond the
        // last leaves found empty.
        if (lineEnds || column >= place.column) {
            found = at;
            return true;
        }
        ++column;
        return false;
    });
    return found;
}
