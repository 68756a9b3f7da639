#pragma once
// The bytes of a journal's record stream. A stream starts with a header (magic and version), then holds
// records, each: length (of type and payload), CRC-32 of type and payload, type, payload. Integers are
// little-endian and of fixed width, so a journal reads the same on any machine that wrote it.
#include "components/journal/TabJournal.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class JournalRecordType : uint8_t {
    Identity = 1,  // the tab's key/value list
    Base = 2,      // which base file holds the text the edits start from
    Insert = 3,    // position, bytes
    Erase = 4,     // position, length
    Place = 5,     // first line, caret, anchor, horizontal offset
};

// What a base record says of its base file.
struct JournalBaseRecord {
    enum class Kind : uint8_t { FileBytes = 1, Utf8Text = 2 };
    uint64_t generation = 0;  // names the base file: each rebase writes a new one
    Kind kind = Kind::Utf8Text;
    uint64_t size = 0;        // bytes of the base file
    uint64_t textLength = 0;  // bytes of its text in UTF-8, which the edits' positions count
    TextEncoding encoding;
    // For a copy of a file: the file and its modification time when the journal began. Until the copy is
    // made (off the writer's way, since 100 MB take a while) the file itself, while unchanged, stands in.
    std::string sourcePath;
    int64_t sourceModifiedNs = 0;
};

namespace JournalRecord {

constexpr std::string_view kMagic = "PWJRNL\r\n";
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 12;        // magic, version
constexpr size_t kFrameSize = 9;          // length, CRC, type
constexpr size_t kMaxPayload = 1u << 30;  // a longer insert goes in several records
constexpr std::string_view kStreamSuffix = ".journal";

std::string Header();
void AppendIdentity(std::string& out, const JournalIdentity& identity);
void AppendBase(std::string& out, const JournalBaseRecord& base);
void AppendInsert(std::string& out, uint64_t position, std::string_view bytes);
void AppendErase(std::string& out, uint64_t position, uint64_t length);
void AppendPlace(std::string& out, const JournalPlace& place);

// The files of a tab's journal in its folder: tab-<serial>.journal and tab-<serial>-<generation>.base.
std::string StreamName(uint64_t serial);
std::string BaseName(uint64_t serial, uint64_t generation);
// The serial of a stream's file name; false when the name is not one.
bool SerialOfStream(std::string_view name, uint64_t& serial);

}  // namespace JournalRecord
