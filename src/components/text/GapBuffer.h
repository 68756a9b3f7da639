#pragma once
// A byte buffer with a gap at the last edit: typing at one place moves no bytes beyond it.
#include <string>
#include <string_view>

class GapBuffer {
public:
    GapBuffer() = default;
    explicit GapBuffer(std::string bytes);  // takes the bytes without copying them, and their spare room

    size_t Size() const { return mData.size() - GapLength(); }
    char At(size_t position) const;
    void Insert(size_t position, std::string_view bytes);
    void Erase(size_t position, size_t length);
    void Assign(std::string bytes);
    void Append(std::string_view bytes) { Insert(Size(), bytes); }
    void Clear() { Assign({}); }
    // The text in one piece; moves the gap to the end.
    std::string_view View();
    std::string Copy(size_t position, size_t length) const;
    std::string Copy() const { return Copy(0, Size()); }
    // Calls f(const char*, size_t) on the text in order, in at most two pieces.
    template <class F> void ForEachPiece(F&& f) const {
        if (mGapStart > 0) f(mData.data(), mGapStart);
        if (mGapEnd < mData.size()) f(mData.data() + mGapEnd, mData.size() - mGapEnd);
    }

private:
    size_t GapLength() const { return mGapEnd - mGapStart; }
    static size_t GapFor(size_t textSize);
    void MoveGap(size_t position);
    void Reserve(size_t extra);

    std::string mData;
    size_t mGapStart = 0;
    size_t mGapEnd = 0;
};
