#include "components/editor/UnicodeFinder.h"

#include <algorithm>

namespace {
size_t Utf8Length(QStringView text) {
    return static_cast<size_t>(text.toUtf8().size());
}
}  // namespace

UnicodeFinder::UnicodeFinder(const QString& needle, TransferProgress progress, uint64_t total)
    : mNeedle(needle), mMatcher(needle, Qt::CaseInsensitive), mSlices(std::move(progress), total) {}

UnicodeFinder::Match UnicodeFinder::Find(std::string_view text, size_t from, size_t to) {
    if (mNeedle.isEmpty()) return {};
    // A letter and its other case may differ in length by a byte or two in UTF-8.
    return mSlices.Search(
        text, from, to, 3 * Utf8Length(mNeedle) + 4,
        [this](std::string_view window, size_t starts) { return FindInWindow(window, starts); });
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
