#pragma once
// Finds a search text outside ASCII with letter case ignored, on any thread, a slice at a time with
// progress (SlicedSearch), as CaseBlindFinder does for ASCII ones: each slice of the UTF-8 text is decoded
// and searched with Qt's case-insensitive matcher, which folds letters as Unicode's simple case folding does
// (the editor's own search held the window for eight seconds on a 100 MB file).
#include "components/base/TransferProgress.h"
#include "components/text/SlicedSearch.h"

#include <QString>
#include <QStringMatcher>

#include <cstdint>
#include <string_view>

class UnicodeFinder {
public:
    using Match = TextMatch;

    UnicodeFinder(const QString& needle, TransferProgress progress = {}, uint64_t total = 0);

    // The first match that starts in [from, to) of text; it may end past to. None when stopped.
    Match Find(std::string_view text, size_t from, size_t to);
    bool Cancelled() const { return mSlices.Cancelled(); }

private:
    Match FindInWindow(std::string_view window, size_t starts) const;

    QString mNeedle;
    QStringMatcher mMatcher;
    SlicedSearch mSlices;
};
