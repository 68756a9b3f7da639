#include "components/editor/UnicodeFinder.h"

#include <algorithm>

namespace {
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The nearest start of a character at or after at.
size_t CharacterStart(std::string_view text, size_t at) {
    while (at < text.size() && IsContinuation(text[at]))
        ++at;
    return std::min(at, text.size());
}

size_t Utf8Length(QStringView text) {
    return static_cast<size_t>(text.toUtf8().size());
}
}  // namespace

UnicodeFinder::UnicodeFinder(const QString& needle, TransferProgress progress, uint64_t total)
    : mNeedle(needle), mMatcher(needle, Qt::CaseInsensitive), mProgress(std::move(progress)), mTotal(total) {}

UnicodeFinder::Match UnicodeFinder::Find(std::string_view text, size_t from, size_t to) {
    to = std::min(to, text.size());
    // A match starting near a slice's end runs on into the next one; a letter and its other case may
    // differ in length by a byte or two in UTF-8.
    const size_t overlap = 3 * Utf8Length(mNeedle) + 4;
    for (size_t start = CharacterStart(text, from); start < to && !mNeedle.isEmpty() && !mCancelled;) {
        const size_t end = CharacterStart(text, std::min(start + CaseBlindFinder::kSliceBytes, to));
        const size_t windowEnd = CharacterStart(text, std::min(end + overlap, text.size()));
        const Match found = FindInWindow(text.substr(start, windowEnd - start), end - start);
        if (found.Found()) return {start + found.position, found.length};
        mSearched += end - start;
        if (mProgress && !mProgress(mSearched, mTotal)) mCancelled = true;
        start = end;
    }
    return {};
}

// The first match in window that starts before starts, in window's bytes.
UnicodeFinder::Match UnicodeFinder::FindInWindow(std::string_view window, size_t starts) const {
    const QString wide = QString::fromUtf8(window.data(), static_cast<qsizetype>(window.size()));
    const qsizetype at = mMatcher.indexIn(wide);
    if (at < 0) return {};
    const QStringView seen(wide);
    const size_t position = Utf8Length(seen.left(at));
    if (position >= starts) return {};
    return {position, Utf8Length(seen.mid(at, mNeedle.size()))};
}
