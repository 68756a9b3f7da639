/*
 * Builds a journal stream in memory with the JournalRecord writers, damages it in chosen spots and
 * checks what JournalReader makes of it. The tests of the reader start from the same six records,
 * whose noted offsets let them aim at a single byte. The rule they pin down is that reading stops
 * at the first bad record: those before it count as kept, it and those after it as dropped. State
 * such as identity and place comes back in the summary, while edits go to a visitor.
 */
#include "components/journal/JournalReader.h"
#include "components/journal/Crc32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A stream of six records, and where each record starts.
struct Stream {
    // The header is not counted as a record, so starts[0] is the header's length and not 0.
    std::string bytes = JournalRecord::Header();
    std::vector<size_t> starts;

    template <class F> void Add(F&& append) {
        // The offset must be noted before the record is appended, as it is the end of the stream
        // so far.
        starts.push_back(bytes.size());
        append(bytes);
    }
};

// The positions fit the text as it changes: 5 bytes, 11 after " world", 10 after the erase, so "!"
// at 10 goes in at the very end.
Stream SixRecords() {
    Stream stream;
    stream.Add([](std::string& out) { JournalRecord::AppendIdentity(out, {{"path", "/srv/a.php"}}); });
    JournalBaseRecord base;
    base.generation = 1;
    // The stream holds only the sizes of the base, not its bytes. The reader needs them to tell
    // whether an edit lies inside the text.
    base.size = base.textLength = 5;
    stream.Add([&](std::string& out) { JournalRecord::AppendBase(out, base); });
    stream.Add([](std::string& out) { JournalRecord::AppendInsert(out, 5, " world"); });
    stream.Add([](std::string& out) { JournalRecord::AppendErase(out, 0, 1); });
    stream.Add([](std::string& out) { JournalRecord::AppendPlace(out, {1, 2, 3, 4}); });
    stream.Add([](std::string& out) { JournalRecord::AppendInsert(out, 10, "!"); });
    return stream;
}

// Remembers the edits the reader hands over.
class EditLog : public JournalReader::Visitor {
public:
    void Insert(uint64_t position, std::string_view bytes) override {
        edits.push_back("+" + std::to_string(position) + ":" + std::string(bytes));
    }
    void Erase(uint64_t position, uint64_t length) override {
        edits.push_back("-" + std::to_string(position) + ":" + std::to_string(length));
    }
    std::vector<std::string> edits;
};

// Rewrites record i's frame so that its CRC fits its (changed) body: a record well framed but wrong.
void Reframe(std::string& bytes, size_t start) {
    // A frame is the length in the first 4 bytes, the CRC in the next 4, then the body, with low
    // bytes first. Two length bytes are enough for the short records here. The casts keep a byte
    // above 127 from turning negative.
    const uint32_t length =
        static_cast<unsigned char>(bytes[start]) | static_cast<unsigned char>(bytes[start + 1]) << 8;
    const uint32_t crc = Crc32(std::string_view(bytes).substr(start + 8, length));
    for (int i = 0; i < 4; ++i)
        bytes[start + 4 + i] = static_cast<char>(crc >> (8 * i));
}

struct BadRecordCase {
    const char* name;
    std::function<void(Stream&)> spoil;
    size_t kept;
    size_t dropped;
};

// Offset 8 in a record is its type and 9 the start of its payload. An extra erase makes seven
// records, hence 1 kept and 6 dropped. A bad header counts as one dropped, whatever follows it.
const BadRecordCase kBadRecordCases[] = {
    {"FlippedPayloadByte", [](Stream& s) { s.bytes[s.starts[2] + 12] ^= 0x40; }, 2, 4},
    {"FlippedCrc", [](Stream& s) { s.bytes[s.starts[3] + 5] ^= 0x01; }, 3, 3},
    {"UnknownType",
     [](Stream& s) {
         s.bytes[s.starts[4] + 8] = 9;
         Reframe(s.bytes, s.starts[4]);
     },
     4, 2},
    {"InsertPastTheEnd",
     [](Stream& s) {
         s.bytes[s.starts[2] + 9] = 6;  // position 6 of a 5-byte text
         Reframe(s.bytes, s.starts[2]);
     },
     2, 4},
    {"EraseBeforeTheBase",
     [](Stream& s) {
         std::string erase;
         JournalRecord::AppendErase(erase, 0, 1);
         s.bytes.insert(s.starts[1], erase);
     },
     1, 6},
    {"ZeroLength", [](Stream& s) { s.bytes.replace(s.starts[5], 4, std::string(4, '\0')); }, 5, 1},
    {"BadMagic", [](Stream& s) { s.bytes[0] = 'X'; }, 0, 1},
};

// gtest finds this by its name and signature and uses it to show the case in messages.
void PrintTo(const BadRecordCase& c, std::ostream* out) {
    *out << c.name;
}

class BadRecordTest : public testing::TestWithParam<BadRecordCase> {};

}  // namespace

TEST(JournalReaderTest, ReadsEveryRecordOfAWholeStream) {
    EditLog log;
    const JournalStreamSummary summary = JournalReader::Read(SixRecords().bytes, &log);
    EXPECT_TRUE(summary.headerGood);
    EXPECT_EQ(summary.recordsKept, 6u);
    EXPECT_EQ(summary.recordsDropped, 0u);
    EXPECT_EQ(summary.identity, (JournalIdentity{{"path", "/srv/a.php"}}));
    EXPECT_EQ(summary.place, (JournalPlace{1, 2, 3, 4}));
    EXPECT_TRUE(summary.hasBase);
    // 5 + 6 - 1 + 1 = 11, the length after the edits and not that of the base.
    EXPECT_EQ(summary.textLength, 11u);
    EXPECT_EQ(log.edits, (std::vector<std::string>{"+5: world", "-0:1", "+10:!"}));
}

// The program died while writing the last record: whatever its length, the records before it stand.
TEST(JournalReaderTest, DropsOnlyTheTornLastRecordWhereverItIsCut) {
    const Stream stream = SixRecords();
    // Starts one byte into the last record, since a cut right at its start leaves a whole stream
    // of five; that is checked after the loop.
    for (size_t cut = stream.starts[5] + 1; cut < stream.bytes.size(); ++cut) {
        EditLog log;
        const JournalStreamSummary summary =
            JournalReader::Read(std::string_view(stream.bytes).substr(0, cut), &log);
        EXPECT_EQ(summary.recordsKept, 5u) << "cut at " << cut;
        EXPECT_EQ(summary.recordsDropped, 1u) << "cut at " << cut;
        // keptBytes ends where the torn record begins, which is where a journal can be cut to go
        // on.
        EXPECT_EQ(summary.keptBytes, stream.starts[5]) << "cut at " << cut;
        EXPECT_EQ(log.edits, (std::vector<std::string>{"+5: world", "-0:1"})) << "cut at " << cut;
    }
    const JournalStreamSummary atBoundary =
        JournalReader::Read(std::string_view(stream.bytes).substr(0, stream.starts[5]));
    EXPECT_EQ(atBoundary.recordsKept, 5u);
    EXPECT_EQ(atBoundary.recordsDropped, 0u);
}

TEST_P(BadRecordTest, KeepsTheRecordsBeforeTheBadOneAndDropsTheRest) {
    const BadRecordCase& c = GetParam();
    Stream stream = SixRecords();
    c.spoil(stream);
    const JournalStreamSummary summary = JournalReader::Read(stream.bytes);
    EXPECT_EQ(summary.recordsKept, c.kept);
    EXPECT_EQ(summary.recordsDropped, c.dropped);
}

// The case names become part of the test names, where gtest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Streams, BadRecordTest, testing::ValuesIn(kBadRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The nine digits are the customary check input for CRC-32, so a change of polynomial, bit order
// or final inversion shows up here.
TEST(JournalReaderTest, Crc32MatchesTheKnownCheckValue) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}
