#pragma once
// Reads a journal's record stream. Reading stops at the first record that is torn (it runs past the end:
// the program died while writing it) or garbled (bad CRC, unknown type, a payload that does not parse,
// an edit outside the text): the records before it are kept, it and those after it are dropped. One bad
// record never costs the journal.
#include "components/journal/JournalRecord.h"

#include <cstdint>
#include <string_view>

// What the kept records of a stream say.
struct JournalStreamSummary {
    bool headerGood = false;
    JournalIdentity identity;  // the last identity record
    JournalPlace place;        // the last place record
    bool hasBase = false;
    JournalBaseRecord base;
    uint64_t textLength = 0;  // the text's length after the kept edits
    uint64_t editBytes = 0;   // what the kept edit records since the base take on disk
    size_t recordsKept = 0;
    size_t recordsDropped = 0;  // the bad record and those after it, as far as their lengths lead
    uint64_t keptBytes = 0;     // where the kept records end: a stream cut there is whole
};

class JournalReader {
public:
    // Hears the kept records as they are read, in order. Base answering false stops the reading.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual bool Base(const JournalBaseRecord&) { return true; }
        virtual void Insert(uint64_t position, std::string_view bytes) {}
        virtual void Erase(uint64_t position, uint64_t length) {}
    };

    static JournalStreamSummary Read(std::string_view stream, Visitor* visitor = nullptr);
};
