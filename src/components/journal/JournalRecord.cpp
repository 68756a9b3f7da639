/*
 * Encodes journal records by appending them to a caller's string, and builds and parses the
 * journal's file names. Each record is made in three steps: Open reserves the frame, Put and
 * PutText append the payload, and Frame fills in type, length and CRC once the payload is
 * complete. The order of the fields is the format itself, so a change here needs the same change
 * in JournalReader.
 */
#include "components/journal/JournalRecord.h"

#include "components/journal/Crc32.h"

#include <charconv>

namespace {

// Writes the low byte first and drops whatever lies above the given width: 300 in 4 bytes becomes
// 2C 01 00 00.
void Put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, std::string_view text) {
    Put(out, text.size(), 4);
    out.append(text);
}

// Frames a payload that the caller has appended after a placeholder frame at start.
void Frame(std::string& out, size_t start, JournalRecordType type) {
    // Set before the CRC is computed, since the CRC covers the type byte.
    out[start + 8] = static_cast<char>(type);
    // Built apart because body is a view into out, which must not change until the CRC is taken.
    // The replacement has the same 8 bytes, so the payload stays where it is.
    std::string frame;
    const std::string_view body = std::string_view(out).substr(start + 8);
    Put(frame, body.size(), 4);
    Put(frame, Crc32(body), 4);
    out.replace(start, 8, frame);
}

// Returns an offset, not a pointer, because out may move in memory as the payload grows.
size_t Open(std::string& out) {
    const size_t start = out.size();
    out.append(JournalRecord::kFrameSize, '\0');
    return start;
}

}  // namespace

namespace JournalRecord {

std::string Header() {
    std::string out(kMagic);
    Put(out, kVersion, 4);
    return out;
}

void AppendIdentity(std::string& out, const JournalIdentity& identity) {
    const size_t start = Open(out);
    Put(out, identity.size(), 4);
    for (const auto& [key, value] : identity) {
        PutText(out, key);
        PutText(out, value);
    }
    Frame(out, start, JournalRecordType::Identity);
}

void AppendBase(std::string& out, const JournalBaseRecord& base) {
    const size_t start = Open(out);
    Put(out, base.generation, 8);
    Put(out, static_cast<uint8_t>(base.kind), 1);
    Put(out, base.size, 8);
    Put(out, base.textLength, 8);
    PutText(out, base.encoding.charset);
    Put(out, base.encoding.bom ? 1 : 0, 1);
    PutText(out, base.sourcePath);
    Put(out, static_cast<uint64_t>(base.sourceModifiedNs), 8);
    Frame(out, start, JournalRecordType::Base);
}

void AppendInsert(std::string& out, uint64_t position, std::string_view bytes) {
    // Runs at least once, so an empty insert still yields a record. Each piece starts where the
    // last one ended: 2.5 GiB at position 100 becomes three records, at 100, 100 + 2^30 and 100 +
    // 2^31.
    do {
        const std::string_view piece = bytes.substr(0, kMaxPayload);
        const size_t start = Open(out);
        Put(out, position, 8);
        out.append(piece);
        Frame(out, start, JournalRecordType::Insert);
        position += piece.size();
        bytes.remove_prefix(piece.size());
    } while (!bytes.empty());
}

void AppendErase(std::string& out, uint64_t position, uint64_t length) {
    const size_t start = Open(out);
    Put(out, position, 8);
    Put(out, length, 8);
    Frame(out, start, JournalRecordType::Erase);
}

void AppendPlace(std::string& out, const JournalPlace& place) {
    const size_t start = Open(out);
    for (int32_t value : {place.firstLine, place.caret, place.anchor, place.xOffset})
        Put(out, static_cast<uint32_t>(value), 4);
    Frame(out, start, JournalRecordType::Place);
}

std::string StreamName(uint64_t serial) {
    return "tab-" + std::to_string(serial) + std::string(kStreamSuffix);
}

// Serial 7 with generation 2 gives tab-7-2.base.
std::string BaseName(uint64_t serial, uint64_t generation) {
    return "tab-" + std::to_string(serial) + "-" + std::to_string(generation) + ".base";
}

bool SerialOfStream(std::string_view name, uint64_t& serial) {
    if (!name.starts_with("tab-") || !name.ends_with(kStreamSuffix)) return false;
    // The prefix and suffix cannot overlap, so the name has at least 12 characters and the
    // subtraction does not wrap.
    const std::string_view digits = name.substr(4, name.size() - 4 - kStreamSuffix.size());
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), serial);
    // The digits must fill the whole middle: tab-7x.journal and a number too big for 64 bits are
    // refused. serial may have been changed even when the answer is false.
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace JournalRecord
