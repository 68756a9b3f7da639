#pragma once
// Finds the lines of a large text in which a regular expression matches, on any thread, with progress and
// Cancel, so that the editor's own regular search, which holds the window while it runs, then has only
// those lines to search. Each line is read as the editor reads it: without its line break, decoded from
// UTF-8, searched with the ECMAScript syntax of the standard library, letter case ignored unless asked.
#include "components/base/TransferProgress.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string_view>
#include <vector>

class RegexLines {
public:
    // Raises std::regex_error for a pattern that cannot be read.
    RegexLines(const QString& pattern, bool matchCase, TransferProgress progress = {}, uint64_t total = 0);

    // The starts of at most most lines that start in [from, to) of text (from is a line's start) and
    // hold a match, in order; what was found so far when the user cancelled.
    std::vector<size_t> Find(std::string_view text, size_t from, size_t to, size_t most);
    bool Cancelled() const { return mCancelled; }

private:
    bool Matches(std::string_view line);
    void Advance(size_t bytes);

    std::wregex mRegex;
    TransferProgress mProgress;
    uint64_t mTotal = 0;
    uint64_t mDone = 0;
    uint64_t mUntold = 0;
    bool mCancelled = false;
};
