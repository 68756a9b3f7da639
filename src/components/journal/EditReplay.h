#pragma once
// Replays a journal's edits over its base text without moving the text at each one: the edits cut the
// base into pieces (its own bytes and inserted ones), and the text is put together once at the end, in
// the base's own buffer. Replaying thousands of edits spread over a 100 MB text then costs one pass over
// it, where a gap buffer would carry its gap from place to place.
//
// Edits in many scattered places make many pieces; past a budget of piece steps the caller should put
// the text together and replay the rest on the text itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EditReplay {
public:
    explicit EditReplay(uint64_t baseLength, uint64_t budget = uint64_t(1) << 20);

    // Positions and lengths must lie within the text, as the journal's reader has checked.
    void Insert(uint64_t position, std::string_view bytes);
    void Erase(uint64_t position, uint64_t length);
    bool OverBudget() const { return mSpent > mBudget; }
    uint64_t Length() const { return mLength; }

    // The text after the edits, made in base's buffer (which holds the base text).
    std::string Assemble(std::string base) const;

private:
    struct Piece {
        uint64_t start;   // in the base, or in mAdded
        uint64_t length;  // 0 only for typing taken back, which typing on fills again
        bool added;
    };

    // Makes a piece start at position; answers its index (the count of pieces at the very end).
    size_t SplitAt(uint64_t position);

    std::vector<Piece> mPieces;
    std::string mAdded;
    uint64_t mLength;
    // The piece the last edit touched, and the text's offset where it starts: edits tend to follow on.
    size_t mCursor = 0;
    uint64_t mCursorOffset = 0;
    uint64_t mSpent = 0;
    uint64_t mBudget;
};
