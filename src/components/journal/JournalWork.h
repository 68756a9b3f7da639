#pragma once
// What a tab hands over to the book's writer: an edit, a place, or a step in its journal's life.
#include "components/journal/JournalBook.h"
#include "components/journal/JournalReader.h"

#include <atomic>
#include <memory>

struct JournalWorkItem {
    enum class Kind : uint8_t { Begin, Adopt, Insert, Erase, Place, Identity, Rebase, Drop, Close };
    // What only the rare steps need, apart, so that an edit stays a small item.
    struct Details {
        std::filesystem::path file;
        std::shared_ptr<std::atomic<bool>> needsRebase;
        JournalIdentity identity;
        JournalBase base;
        JournalStreamSummary adopted;  // what the adopted journal's kept records say
    };

    Kind kind = Kind::Close;
    uint64_t serial = 0;
    uint64_t position = 0;
    uint64_t length = 0;
    std::string bytes;
    JournalPlace place;
    std::shared_ptr<Details> details;
};

struct JournalBook::Work : JournalWorkItem {};
