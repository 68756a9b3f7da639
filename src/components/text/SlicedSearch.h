#pragma once
// The walk of a search through a large UTF-8 text: a slice at a time, each ending at the start of a
// character, with progress told after each so the caller can show how far it is and stop it. The finder
// searches one window at a time: the slice and a few bytes more, as a match that starts in the slice
// may end past it.
#include "components/base/TransferProgress.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

struct TextMatch {
    static constexpr size_t kNotFound = static_cast<size_t>(-1);
    size_t position = kNotFound;
    size_t length = 0;  // in the text's bytes, which differ from the search text's where case folded
    bool Found() const { return position != kNotFound; }
};

class SlicedSearch {
public:
    // How much is searched between two reports of progress: a few milliseconds' work.
    static constexpr size_t kSliceBytes = 4u << 20;

    // progress hears the bytes searched over every Search and total; false stops it.
    SlicedSearch(TransferProgress progress, uint64_t total) : mProgress(std::move(progress)), mTotal(total) {}

    // The first match that starts in [from, to) of text; none when stopped. findIn(window, starts)
    // answers the first match in window that starts before starts, in window's bytes.
    template <class FindIn>
    TextMatch Search(std::string_view text, size_t from, size_t to, size_t overlap, FindIn&& findIn) {
        to = std::min(to, text.size());
        for (size_t start = CharacterStart(text, from); start < to && !mCancelled;) {
            const size_t end = CharacterStart(text, std::min(start + kSliceBytes, to));
            const size_t windowEnd = CharacterStart(text, std::min(end + overlap, text.size()));
            const TextMatch found = findIn(text.substr(start, windowEnd - start), end - start);
            if (found.Found()) return {start + found.position, found.length};
            mSearched += end - start;
            if (mProgress && !mProgress(mSearched, mTotal)) mCancelled = true;
            start = end;
        }
        return {};
    }
    bool Cancelled() const { return mCancelled; }

private:
    // The nearest start of a character at or after at.
    static size_t CharacterStart(std::string_view text, size_t at) {
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
        return std::min(at, text.size());
    }

    TransferProgress mProgress;
    uint64_t mTotal = 0;
    uint64_t mSearched = 0;
    bool mCancelled = false;
};
