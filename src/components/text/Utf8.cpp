#include "components/text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Utf8 {

size_t SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    const size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    // The second byte's range rules out the overlong forms, the surrogates and what lies past U+10FFFF.
    const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(text[i])) return 0;
    return length;
}

// Runs on every file that is opened, so plain ASCII is skipped eight bytes at a time.
size_t ValidPrefix(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        uint64_t word;
        for (; text.size() - i >= sizeof word; i += sizeof word) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if (word & 0x8080808080808080ULL) break;
        }
        if (i == text.size()) break;
        const size_t length = SequenceLength(text.substr(i));
        if (length == 0) return i;
        i += length;
    }
    return text.size();
}

bool IsValid(std::string_view text) {
    return ValidPrefix(text) == text.size();
}

size_t UnfinishedTail(std::string_view piece) {
    for (size_t back = 1; back <= std::min<size_t>(3, piece.size()); ++back) {
        const char c = piece[piece.size() - back];
        if (IsContinuation(c)) continue;
        return LengthFromLead(c) > back ? back : 0;
    }
    return 0;
}

}  // namespace Utf8
