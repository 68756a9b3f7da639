/*
 * Replays a record stream from memory into a summary, telling an optional visitor of the base and
 * edits on the way. Read checks the header, then frames each record by its length and verifies its
 * CRC before StreamParser decodes the payload through Fields. The parser carries the running text
 * length in the summary, so an edit is judged against the text as the records before it left it.
 * The first failure ends the loop, and CountFramed then estimates how much was lost.
 */
#include "components/journal/JournalReader.h"

#include "components/journal/Crc32.h"

namespace {

// Reads the fields of a payload; a read past its end makes it bad.
class Fields {
public:
    explicit Fields(std::string_view bytes) : mBytes(bytes) {}

    // Reads little-endian: 2C 01 00 00 gives 0x2C + (1 << 8) = 300. A short read returns 0,
    // consumes nothing and marks the payload bad for good, so callers can read all their fields
    // first and ask Whole once. The width must be at most 8.
    uint64_t Number(int width) {
        if (mBytes.size() < static_cast<size_t>(width)) {
            mGood = false;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= uint64_t(static_cast<unsigned char>(mBytes[i])) << (8 * i);
        mBytes.remove_prefix(width);
        return value;
    }
    std::string Text() {
        const uint64_t length = Number(4);
        // Compared with what is left before anything is copied, so a wrong length cannot cause a
        // huge allocation.
        if (length > mBytes.size()) {
            mGood = false;
            return {};
        }
        std::string text(mBytes.substr(0, length));
        mBytes.remove_prefix(length);
        return text;
    }
    // The view points into the stream's own memory; a visitor that wants the bytes later must copy
    // them.
    std::string_view Rest() {
        std::string_view rest = mBytes;
        mBytes = {};
        return rest;
    }
    // Every field read and nothing left over.
    bool Whole() const { return mGood && mBytes.empty(); }

private:
    std::string_view mBytes;
    bool mGood = true;
};

class StreamParser {
public:
    StreamParser(JournalStreamSummary& summary, JournalReader::Visitor* visitor)
        : mSummary(summary), mVisitor(visitor) {}

    // False when the record is garbled.
    bool Take(JournalRecordType type, std::string_view payload, size_t recordSize) {
        // A handler changes the summary only after its checks pass, so a refused record leaves
        // what the earlier ones established.
        Fields fields(payload);
        switch (type) {
        case JournalRecordType::Identity:
            return Identity(fields);
        case JournalRecordType::Base:
            return Base(fields);
        case JournalRecordType::Insert:
            return Insert(fields, recordSize);
        case JournalRecordType::Erase:
            return Erase(fields, recordSize);
        case JournalRecordType::Place:
            return Place(fields);
        }
        // A type byte that matches no enumerator ends up here and counts as garbled.
        return false;
    }

private:
    bool Identity(Fields& fields) {
        // The list is allocated before its entries are read, so the count is capped at 65536 to
        // bound the memory a wrong one can take.
        JournalIdentity identity(std::min<uint64_t>(fields.Number(4), 1 << 16));
        for (auto& [key, value] : identity) {
            key = fields.Text();
            value = fields.Text();
        }
        if (!fields.Whole()) return false;
        mSummary.identity = std::move(identity);
        return true;
    }
    bool Base(Fields& fields) {
        JournalBaseRecord base;
        base.generation = fields.Number(8);
        base.kind = static_cast<JournalBaseRecord::Kind>(fields.Number(1));
        base.size = fields.Number(8);
        base.textLength = fields.Number(8);
        base.encoding.charset = fields.Text();
        const uint64_t bom = fields.Number(1);
        base.encoding.bom = bom == 1;
        base.sourcePath = fields.Text();
        base.sourceModifiedNs = static_cast<int64_t>(fields.Number(8));
        // The cast above accepts any byte, so the kind is checked before the record is used.
        const bool knownKind =
            base.kind == JournalBaseRecord::Kind::FileBytes || base.kind == JournalBaseRecord::Kind::Utf8Text;
        if (!fields.Whole() || !knownKind || bom > 1) return false;
        // The visitor is asked before the summary changes: if it refuses, an earlier base and its
        // edits still stand.
        if (mVisitor && !mVisitor->Base(base)) return false;
        mSummary.hasBase = true;
        mSummary.base = base;
        mSummary.textLength = base.textLength;
        mSummary.editBytes = 0;
        return true;
    }
    bool Insert(Fields& fields, size_t recordSize) {
        const uint64_t position = fields.Number(8);
        const std::string_view bytes = fields.Rest();
        // A position equal to the text length is allowed and appends. Without a base there is no
        // text for a position to refer to.
        if (!fields.Whole() || !mSummary.hasBase || position > mSummary.textLength) return false;
        if (mVisitor) mVisitor->Insert(position, bytes);
        mSummary.textLength += bytes.size();
        // Counts the whole record with its frame: inserting 5 bytes takes 9 for the frame, 8 for
        // the position and 5 for the text, 22 in all.
        mSummary.editBytes += recordSize;
        return true;
    }
    bool Erase(Fields& fields, size_t recordSize) {
        const uint64_t position = fields.Number(8);
        const uint64_t length = fields.Number(8);
        // Subtracting instead of adding position and length avoids overflow, and the test before
        // it keeps the difference from wrapping. With 10 bytes of text, erasing 3 at position 8 is
        // refused, since only 2 remain.
        if (!fields.Whole() || !mSummary.hasBase || position > mSummary.textLength ||
            length > mSummary.textLength - position)
            return false;
        if (mVisitor) mVisitor->Erase(position, length);
        mSummary.textLength -= length;
        mSummary.editBytes += recordSize;
        return true;
    }
    bool Place(Fields& fields) {
        JournalPlace place;
        // The order must match AppendPlace. Going through uint32_t brings negative values back:
        // FFFFFFFF becomes -1.
        for (int32_t* value : {&place.firstLine, &place.caret, &place.anchor, &place.xOffset})
            *value = static_cast<int32_t>(static_cast<uint32_t>(fields.Number(4)));
        if (!fields.Whole()) return false;
        mSummary.place = place;
        return true;
    }

    JournalStreamSummary& mSummary;
    JournalReader::Visitor* mVisitor;
};

// The caller must make sure that at least 4 bytes are there.
uint32_t Le32(std::string_view bytes) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// The records from offset on that can still be framed by their lengths, the bad one included.
size_t CountFramed(std::string_view stream, size_t offset) {
    size_t count = 0;
    while (offset < stream.size()) {
        // Counted before its length is looked at, so a tail too short for a frame still counts as
        // one. CRCs are not checked here. In a 100-byte stream that went bad at 50, lengths of 12
        // and 40 lead to 70 and then 118, past the end: 2 records.
        ++count;
        if (stream.size() - offset < JournalRecord::kFrameSize) break;
        const uint64_t length = Le32(stream.substr(offset));
        offset += 8 + length;
        if (length == 0) break;
    }
    return count;
}

}  // namespace

JournalStreamSummary JournalReader::Read(std::string_view stream, Visitor* visitor) {
    JournalStreamSummary summary;
    // The size test comes first because the version is read from behind the magic.
    if (stream.size() < JournalRecord::kHeaderSize || !stream.starts_with(JournalRecord::kMagic) ||
        Le32(stream.substr(JournalRecord::kMagic.size())) != JournalRecord::kVersion) {
        summary.recordsDropped = stream.empty() ? 0 : 1;
        return summary;
    }
    summary.headerGood = true;
    StreamParser parser(summary, visitor);
    size_t offset = JournalRecord::kHeaderSize;
    while (offset < stream.size()) {
        const std::string_view rest = stream.substr(offset);
        if (rest.size() < JournalRecord::kFrameSize) break;
        const uint32_t length = Le32(rest);
        // A length of 0 leaves no type byte for body[0] to read; one beyond the remaining bytes is
        // a torn record. The frame test above keeps the subtraction from wrapping.
        if (length == 0 || length > rest.size() - 8) break;
        const std::string_view body = rest.substr(8, length);
        if (Crc32(body) != Le32(rest.substr(4))) break;
        const auto type = static_cast<JournalRecordType>(body[0]);
        if (!parser.Take(type, body.substr(1), 8 + length)) break;
        ++summary.recordsKept;
        offset += 8 + length;
    }
    // Every break above leaves offset at the start of the bad record; a stream read to its end
    // leaves it at the stream's size, which makes the dropped count 0.
    summary.keptBytes = offset;
    summary.recordsDropped = CountFramed(stream, offset);
    return summary;
}
