/*
 * Searches a text for a needle that is lowered once, in the constructor. Find has SlicedSearch
 * hand it windows of the text, and each takes one of two paths: lowered into a buffer and searched
 * with memmem, or, when a folding character in it could matter, compared letter by letter from
 * each start. Find overwrites that buffer, so two threads must not share a finder.
 */
#include "components/text/CaseBlindFinder.h"

#include "components/text/AsciiCase.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";  // folds to "k"
constexpr std::string_view kLongS = "\xC5\xBF";           // folds to "s"

void LowerInto(std::string& out, std::string_view in) {
    out.resize(in.size());
    std::transform(in.begin(), in.end(), out.begin(), AsciiLower);
}
}  // namespace

CaseBlindFinder::CaseBlindFinder(std::string_view needle, TransferProgress progress, uint64_t total)
    : mSlices(std::move(progress), total) {
    LowerInto(mNeedle, needle);
    // An empty needle is refused as well, so Find answers no match for it.
    mHandles = !needle.empty() && std::all_of(needle.begin(), needle.end(),
                                              [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    mFoldsK = mNeedle.find('k') != std::string::npos;
    mFoldsS = mNeedle.find('s') != std::string::npos;
}

CaseBlindFinder::Match CaseBlindFinder::Find(std::string_view text, size_t from, size_t to) {
    if (!mHandles) return {};
    // A folded character is longer than the letter it folds to, three bytes at most.
    return mSlices.Search(text, from, to, 3 * mNeedle.size(), [this](std::string_view window, size_t starts) {
        return FindInWindow(window, starts);
    });
}

// The first match in window that starts before starts.
CaseBlindFinder::Match CaseBlindFinder::FindInWindow(std::string_view window, size_t starts) {
    // Lowering keeps every byte in its place, so an offset in mLowered holds for window too; a
    // folding character takes two or three bytes for one letter and would break that.
    if (MayHoldFoldingCharacter(window)) return FindFolding(window, starts);
    LowerInto(mLowered, window);
    const void* hit = memmem(mLowered.data(), mLowered.size(), mNeedle.data(), mNeedle.size());
    if (!hit) return {};
    const auto at = static_cast<size_t>(static_cast<const char*>(hit) - mLowered.data());
    // memmem gives the earliest hit, so when that one starts too late there is none before it.
    return at < starts ? Match{at, mNeedle.size()} : Match{};
}

bool CaseBlindFinder::MayHoldFoldingCharacter(std::string_view window) const {
    return (mFoldsK && window.find(kKelvinSign) != std::string_view::npos) ||
           (mFoldsS && window.find(kLongS) != std::string_view::npos);
}

CaseBlindFinder::Match CaseBlindFinder::FindFolding(std::string_view window, size_t starts) const {
    for (size_t at = 0; at < starts && at < window.size(); ++at) {
        const size_t length = MatchAt(window, at);
        if (length != kNotFound) return {at, length};
    }
    return {};
}

// The length in window's bytes of the match starting at at, or kNotFound.
size_t CaseBlindFinder::MatchAt(std::string_view window, size_t at) const {
    size_t pos = at;
    for (const char letter : mNeedle) {
        if (pos < window.size() && AsciiLower(window[pos]) == letter) {
            // pos never passes the window's end, which keeps the substr calls below from throwing.
            ++pos;
        } else if (letter == 'k' && window.substr(pos, kKelvinSign.size()) == kKelvinSign) {
            pos += kKelvinSign.size();
        } else if (letter == 's' && window.substr(pos, kLongS.size()) == kLongS) {
            pos += kLongS.size();
        } else {
            return kNotFound;
        }
    }
    // Can exceed the needle's size: "ok" against "o" and a Kelvin sign gives 1 + 3 = 4.
    return pos - at;
}
