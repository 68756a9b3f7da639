/*
 * A span is a window, from mStart up to but not including mEnd, on a text that it shares with
 * other spans or borrows. Moving its ends and splitting it only change offsets, so no text is
 * copied; Tidy and Squeeze instead load a changed copy of the window. The splits look for their
 * delimiter without regard to case, by jumping between hits of one chosen byte of it and comparing
 * the rest there.
 */
#include "components/text/TextSpan.h"

#include "components/text/AsciiCase.h"

#include <algorithm>

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsLetter(char c) {
    return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z';
}

// The byte of the delimiter that candidates are looked for by: its last one that is not a letter, which
// the library finds without folding case, so that the other bytes are compared only there. A delimiter
// of letters alone is looked for by its first letter, in either case.
size_t AnchorOf(std::string_view delimiter) {
    for (size_t i = delimiter.size(); i-- > 0;)
        if (!IsLetter(delimiter[i])) return i;
    return 0;
}

// The result points into the caller's array, which must live as long as the search that uses it.
std::string_view BothCases(char letter, char (&both)[2]) {
    both[0] = AsciiLower(letter);
    both[1] = static_cast<char>(both[0] - 'a' + 'A');
    return {both, 2};
}

size_t FindAnchor(std::string_view text, char anchor, size_t from) {
    char both[2];
    return IsLetter(anchor) ? text.find_first_of(BothCases(anchor, both), from) : text.find(anchor, from);
}

size_t FindAnchorBackwards(std::string_view text, char anchor, size_t from) {
    char both[2];
    if (IsLetter(anchor)) return text.find_last_of(BothCases(anchor, both), from);
    return text.rfind(anchor, from);
}

bool MatchesAt(std::string_view text, size_t start, std::string_view delimiter) {
    return SameIgnoringCase(text.substr(start, delimiter.size()), delimiter);
}

size_t FindIgnoringCase(std::string_view text, std::string_view delimiter) {
    if (delimiter.empty() || delimiter.size() > text.size()) return npos;
    const size_t anchor = AnchorOf(delimiter);
    // Starting at anchor keeps hit - anchor from going below zero. For "</td>" the anchor is the
    // ">" at 4: in "a<b></TD>" the search skips the ">" at 3, hits 8 and finds the match at 4.
    for (size_t hit = FindAnchor(text, delimiter[anchor], anchor); hit != npos;
         hit = FindAnchor(text, delimiter[anchor], hit + 1)) {
        // From here the delimiter would run past the end of text, and later hits lie further on
        // still.
        if (hit - anchor > text.size() - delimiter.size()) return npos;
        if (MatchesAt(text, hit - anchor, delimiter)) return hit - anchor;
    }
    return npos;
}

size_t FindLastIgnoringCase(std::string_view text, std::string_view delimiter) {
    if (delimiter.empty() || delimiter.size() > text.size()) return npos;
    const size_t anchor = AnchorOf(delimiter);
    // The furthest place the anchor can have in a match that fits: 9 bytes of text and "</td>"
    // give 9 - 5 + 4 = 8.
    const size_t last = text.size() - delimiter.size() + anchor;
    // A hit at 0 has to end the loop by itself, as hit - 1 would wrap round to npos and search
    // from the end again.
    for (size_t hit = FindAnchorBackwards(text, delimiter[anchor], last); hit != npos && hit >= anchor;
         hit = hit == 0 ? npos : FindAnchorBackwards(text, delimiter[anchor], hit - 1)) {
        if (MatchesAt(text, hit - anchor, delimiter)) return hit - anchor;
    }
    return npos;
}

}  // namespace

bool TextSpan::Load(std::string text) {
    mOwned = std::make_shared<const std::string>(std::move(text));
    mWhole = *mOwned;
    mStart = 0;
    mEnd = mWhole.size();
    return true;
}

// Nothing here keeps the text alive: the caller must, for as long as this span or a part split
// from it is in use.
void TextSpan::Borrow(std::string_view text) {
    mOwned.reset();
    mWhole = text;
    mStart = 0;
    mEnd = mWhole.size();
}

// p counts from 1 at the window's present start, so 3 drops two bytes. Past the end, the window
// becomes empty.
void TextSpan::StartAt(long p) {
    if (p <= 1) return;
    mStart = std::min(mStart + static_cast<size_t>(p - 1), mEnd);
}

// p is the first position left out, counted from the present start. Order therefore matters: on
// "abcdef", StartAt(3) then EndAt(4) leaves "cde", the other way round "c".
void TextSpan::EndAt(long p) {
    const size_t length = p <= 1 ? 0 : static_cast<size_t>(p - 1);
    mEnd = std::min(mEnd, mStart + length);
}

bool TextSpan::SplitAt(std::string_view delimiter, TextSpan& before, TextSpan& after) const {
    return SplitAround(FindIgnoringCase(View(), delimiter), delimiter.size(), before, after);
}

bool TextSpan::SplitAtLast(std::string_view delimiter, TextSpan& before, TextSpan& after) const {
    return SplitAround(FindLastIgnoringCase(View(), delimiter), delimiter.size(), before, after);
}

bool TextSpan::SplitAround(size_t found, size_t length, TextSpan& before, TextSpan& after) const {
    // before or after may be this span, so the window is taken before either changes.
    const TextSpan source = *this;
    // Also the case for an empty delimiter: before gets the whole window, after an empty one at
    // its end.
    if (found == std::string_view::npos) {
        before.ShowPartOf(source, source.mStart, source.mEnd);
        after.ShowPartOf(source, source.mEnd, source.mEnd);
        return false;
    }
    before.ShowPartOf(source, source.mStart, source.mStart + found);
    // found counts from the window's start, hence mStart is added. "key=value" with found 3 and
    // length 1 gives "key" and "value".
    after.ShowPartOf(source, source.mStart + found + length, source.mEnd);
    return true;
}

void TextSpan::ShowPartOf(const TextSpan& source, size_t start, size_t end) {
    mOwned = source.mOwned;
    mWhole = source.mWhole;
    mStart = start;
    mEnd = end;
}

// Each character becomes one space, so the length stays and "\r\n" leaves two; Squeeze afterwards
// makes them one.
void TextSpan::Tidy() {
    // The text may be shared with other spans or borrowed, so the window is changed in a copy.
    std::string window = Text();
    std::replace_if(
        window.begin(), window.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    Load(std::move(window));
}

void TextSpan::Squeeze() {
    std::string window = Text();
    auto last =
        std::unique(window.begin(), window.end(), [](char a, char b) { return a == ' ' && b == ' '; });
    // unique only moves the kept characters forward; the leftovers behind last must be cut off.
    // Spaces at either end shrink to one but are not removed.
    window.erase(last, window.end());
    Load(std::move(window));
}
