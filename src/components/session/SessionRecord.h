#pragma once
// The tabs open when Penwick was last left with Exit, in order: each one's file, caret and first visible
// line, and which was current. Kept as a small INI-like text that a person can read; reading a damaged
// or cut record keeps every tab it can still make out and never fails.
#include "components/session/RememberedFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SessionTab {
    RememberedFile file;
    // Counted from 1; the column in characters.
    int64_t line = 1;
    int64_t column = 1;
    int64_t firstLine = 1;
    bool current = false;

    bool operator==(const SessionTab&) const = default;
};

struct SessionRecord {
    std::vector<SessionTab> tabs;

    // The number (from 1) of the tab that was current; 0 when none is marked.
    size_t Current() const;

    std::string ToText() const;
    static SessionRecord FromText(std::string_view text);
};
