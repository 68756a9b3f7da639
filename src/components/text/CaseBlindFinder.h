#pragma once
// Finds a search text in a large UTF-8 text with letter case ignored, as the editor's Find does, fast
// enough for a 100 MB file (the editor's own search folds every character it passes and takes seconds
// there). It takes ASCII search texts, which are nearly all that users type; for others Handles() is
// false and the caller uses the editor's search. It searches a slice at a time and tells progress after
// each (SlicedSearch), so the caller can show how far it is and stop it.
//
// Case folding is that of Unicode, which the editor follows too: besides the ASCII letters, two
// characters outside ASCII fold to ASCII letters, KELVIN SIGN to "k" and LATIN SMALL LETTER LONG S to "s",
// so "KELVIN" is found in "\u212Aelvin". A slice that holds one of them is matched a character at a time.
#include "components/base/TransferProgress.h"
#include "components/text/SlicedSearch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CaseBlindFinder {
public:
    using Match = TextMatch;
    static constexpr size_t kNotFound = TextMatch::kNotFound;
    static constexpr size_t kSliceBytes = SlicedSearch::kSliceBytes;

    // progress hears the bytes searched over every Find of this finder and total; false stops it.
    explicit CaseBlindFinder(std::string_view needle, TransferProgress progress = {}, uint64_t total = 0);

    bool Handles() const { return mHandles; }
    // The first match that starts in [from, to) of text; it may end past to. None when stopped.
    Match Find(std::string_view text, size_t from, size_t to);
    bool Cancelled() const { return mSlices.Cancelled(); }

private:
    Match FindInWindow(std::string_view window, size_t starts);
    Match FindFolding(std::string_view window, size_t starts) const;
    size_t MatchAt(std::string_view window, size_t at) const;
    bool MayHoldFoldingCharacter(std::string_view window) const;

    std::string mNeedle;  // lower case
    bool mHandles = false;
    bool mFoldsK = false;
    bool mFoldsS = false;
    SlicedSearch mSlices;
    std::string mLowered;  // the slice being searched, in lower case
};
