/*
 * Keeps the edited text as an ordered list of pieces, each a range of the base or of one buffer of
 * inserted bytes. Edits cut the list through SplitAt, which walks from where the last one left the
 * cursor, so nearby edits take few steps. Steps walked and pieces shifted add up to what the
 * budget is checked against. Assemble turns the list into text without changing it.
 */
#include "components/journal/EditReplay.h"

#include <cstring>

EditReplay::EditReplay(uint64_t baseLength, uint64_t budget) : mLength(baseLength), mBudget(budget) {
    if (baseLength > 0) mPieces.push_back({0, baseLength, false});
}

// The cursor's offset is the summed length of the pieces before it, so the two must change
// together. Empty pieces at position are stepped over.
size_t EditReplay::SplitAt(uint64_t position) {
    while (mCursor > 0 && mCursorOffset > position) {
        --mCursor;
        mCursorOffset -= mPieces[mCursor].length;
        ++mSpent;
    }
    while (mCursor < mPieces.size() && mCursorOffset + mPieces[mCursor].length <= position) {
        mCursorOffset += mPieces[mCursor].length;
        ++mCursor;
        ++mSpent;
    }
    if (mCursor == mPieces.size() || mCursorOffset == position) return mCursor;
    Piece& piece = mPieces[mCursor];
    const uint64_t before = position - mCursorOffset;
    // Cutting a 10-byte piece at 4 leaves 4 bytes in it and puts 6 in the new one. Inserting may
    // invalidate the reference, so piece is finished with first.
    const Piece after{piece.start + before, piece.length - before, piece.added};
    piece.length = before;
    mCursorOffset = position;
    ++mCursor;
    mPieces.insert(mPieces.begin() + mCursor, after);
    mSpent += mPieces.size() - mCursor;
    return mCursor;
}

void EditReplay::Insert(uint64_t position, std::string_view bytes) {
    if (bytes.empty()) return;
    const size_t at = SplitAt(position);
    // Typing on after the last insert only lengthens its piece.
    if (at > 0 && mPieces[at - 1].added && mPieces[at - 1].start + mPieces[at - 1].length == mAdded.size()) {
        mPieces[at - 1].length += bytes.size();
        mCursorOffset += bytes.size();
    } else {
        // The new piece starts at the buffer's size before the append below, so the append must
        // come after.
        mPieces.insert(mPieces.begin() + at, Piece{mAdded.size(), bytes.size(), true});
        mSpent += mPieces.size() - at;
    }
    mAdded.append(bytes);
    mLength += bytes.size();
}

void EditReplay::Erase(uint64_t position, uint64_t length) {
    if (length == 0) return;
    // A backspace after typing takes back the last bytes typed: the piece shortens, no new one.
    if (mCursor > 0 && position + length == mCursorOffset) {
        Piece& typed = mPieces[mCursor - 1];
        if (typed.added && typed.start + typed.length == mAdded.size() && length <= typed.length) {
            typed.length -= length;
            // The buffer shrinks with the piece, which thus still ends where the next typed bytes
            // go.
            mAdded.resize(mAdded.size() - length);
            mCursorOffset -= length;
            mLength -= length;
            return;
        }
    }
    const size_t first = SplitAt(position);
    // This second cut adds a piece only after first, so that index stays good.
    const size_t end = SplitAt(position + length);
    mPieces.erase(mPieces.begin() + first, mPieces.begin() + end);
    mSpent += mPieces.size() - first + (end - first);
    mCursor = first;
    mCursorOffset = position;
    mLength -= length;
}

// The base's own pieces keep their order, so each can move into place in the base's buffer: those going
// left from the left, those going right from the right, and none overwrites one not yet moved.
std::string EditReplay::Assemble(std::string base) const {
    const size_t baseSize = base.size();
    if (mLength > baseSize) base.resize(mLength);
    char* data = base.data();
    std::vector<uint64_t> offsets(mPieces.size());
    uint64_t offset = 0;
    for (size_t i = 0; i < mPieces.size(); ++i) {
        offsets[i] = offset;
        offset += mPieces[i].length;
    }
    for (size_t i = 0; i < mPieces.size(); ++i)
        if (!mPieces[i].added && offsets[i] < mPieces[i].start)
            std::memmove(data + offsets[i], data + mPieces[i].start, mPieces[i].length);
    for (size_t i = mPieces.size(); i-- > 0;)
        if (!mPieces[i].added && offsets[i] > mPieces[i].start)
            std::memmove(data + offsets[i], data + mPieces[i].start, mPieces[i].length);
    // Inserted bytes go in last, when no base piece still waits to be moved from under them.
    for (size_t i = 0; i < mPieces.size(); ++i)
        if (mPieces[i].added)
            std::memcpy(data + offsets[i], mAdded.data() + mPieces[i].start, mPieces[i].length);
    // A shorter text is cut only now, as the moves may read up to the base's old end.
    base.resize(mLength);
    return base;
}
