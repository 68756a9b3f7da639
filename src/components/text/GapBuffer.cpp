#include "components/text/GapBuffer.h"

#include <algorithm>
#include <cstring>

GapBuffer::GapBuffer(std::string bytes) {
    Assign(std::move(bytes));
}

// Room the bytes have beyond their size (a file is read with room to spare) becomes the gap now, on the
// thread that loads the text: left for the first edit to take, those fresh pages were cleared on the
// window's thread at the first keystroke, 12 MB and up to 60 ms in a 100 MB text. A few megabytes are
// a long time's typing; the rest of the room is taken when they run out.
void GapBuffer::Assign(std::string bytes) {
    constexpr size_t kMostLoadedGap = 4u << 20;
    mData = std::move(bytes);
    mGapStart = mData.size();
    const size_t gap = std::min(GapFor(mGapStart), kMostLoadedGap);
    mData.resize(std::min(mData.capacity(), mGapStart + gap));
    mGapEnd = mData.size();
}

// The gap made when one is needed: in proportion to the text, so that a run of inserts copies the text
// only a few times.
size_t GapBuffer::GapFor(size_t textSize) {
    return std::max<size_t>(textSize / 8, 64);
}

char GapBuffer::At(size_t position) const {
    return position < mGapStart ? mData[position] : mData[position + GapLength()];
}

// Positions beyond the end are clamped: an edit past the end means "at the end".
void GapBuffer::Insert(size_t position, std::string_view bytes) {
    if (bytes.empty()) return;
    // The bytes may come from this buffer (a View() slice); moving the gap would overwrite them.
    if (bytes.data() >= mData.data() && bytes.data() < mData.data() + mData.size()) {
        Insert(position, std::string(bytes));
        return;
    }
    MoveGap(std::min(position, Size()));
    Reserve(bytes.size());
    std::memcpy(mData.data() + mGapStart, bytes.data(), bytes.size());
    mGapStart += bytes.size();
}

void GapBuffer::Erase(size_t position, size_t length) {
    position = std::min(position, Size());
    length = std::min(length, Size() - position);
    if (length == 0) return;
    MoveGap(position);
    mGapEnd += length;
}

std::string_view GapBuffer::View() {
    MoveGap(Size());
    return {mData.data(), mGapStart};
}

std::string GapBuffer::Copy(size_t position, size_t length) const {
    position = std::min(position, Size());
    length = std::min(length, Size() - position);
    std::string out;
    out.reserve(length);
    if (position < mGapStart) {
        size_t front = std::min(length, mGapStart - position);
        out.append(mData, position, front);
        position += front;
        length -= front;
    }
    if (length > 0) out.append(mData, position + GapLength(), length);
    return out;
}

void GapBuffer::MoveGap(size_t position) {
    char* data = mData.data();
    if (position < mGapStart) {
        size_t count = mGapStart - position;
        std::memmove(data + mGapEnd - count, data + position, count);
        mGapStart -= count;
        mGapEnd -= count;
    } else if (position > mGapStart) {
        size_t count = position - mGapStart;
        std::memmove(data + mGapStart, data + mGapEnd, count);
        mGapStart += count;
        mGapEnd += count;
    }
}

void GapBuffer::Reserve(size_t extra) {
    if (GapLength() >= extra) return;
    size_t tail = mData.size() - mGapEnd;
    size_t gap = std::max(extra, GapFor(Size()));
    if (Size() + gap <= mData.capacity()) {
        // Room the string already has (a file read with room to spare): only the tail moves.
        mData.resize(Size() + gap);
        std::memmove(mData.data() + mGapStart + gap, mData.data() + mGapEnd, tail);
    } else {
        // An exact reserve, not resize(): that would double the capacity of a 100 MB document.
        std::string grown;
        grown.reserve(Size() + gap);
        grown.append(mData, 0, mGapStart).append(gap, '\0').append(mData, mGapEnd, tail);
        mData = std::move(grown);
    }
    mGapEnd = mGapStart + gap;
}
