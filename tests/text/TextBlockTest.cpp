/*
 * Loads, edits and saves text through TextBlock and compares the results byte for byte. Files and
 * byte strings go in with their own encoding and breaks, the text is worked on as UTF-8, and
 * saving must give back whatever was not edited. The other tests check the line table, which
 * ReadLine walks with a position kept in the block, partly against a second block that scans the
 * same text afresh.
 */
#include "components/text/TextBlock.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Reads from the first line and leaves the block at its end, which callers must reckon with.
std::vector<std::string> Lines(TextBlock& block) {
    std::vector<std::string> lines;
    for (block.MoveFirst(); !block.AtEnd();)
        lines.push_back(block.ReadLine());
    return lines;
}

TextBlock BlockOf(const std::string& utf8) {
    TextBlock block;
    block.SetText(utf8);
    return block;
}

struct RoundTripCase {
    const char* name;
    std::string bytes;
    std::string charset;              // empty: not checked
    std::optional<std::string> text;  // as the editor sees it
};

// The s suffix keeps the NULs inside a literal, which would otherwise end the string at the first
// one. Literals are split where the next letter is a hex digit: written in one, "\xBF" and "caf"
// would make the escape swallow the letters c, a and f.
const RoundTripCase kRoundTripCases[] = {
    {"Utf8", "<?php echo 'h\xC3\xA9llo'; ?>\n", "UTF-8", "<?php echo 'h\xC3\xA9llo'; ?>\n"},
    {"Utf8Bom",
     "\xEF\xBB\xBF"
     "caf\xC3\xA9\n",
     "UTF-8", "caf\xC3\xA9\n"},
    {"Windows1252",
     "<p>Le caf\xE9 co\xFBte 5 \x80, la cr\xE8me br\xFBl\xE9"
     "e 7 \x80.</p>\r\n",
     "WINDOWS-1252",
     "<p>Le caf\xC3\xA9 co\xC3\xBBte 5 \xE2\x82\xAC, la cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
     "e 7 \xE2\x82\xAC.</p>\r\n"},
    {"Utf16LeBomCrlf",
     "\xFF\xFE"
     "a\0\r\0\n\0\xE9\0\r\0\n\0"s,
     "UTF-16LE", "a\r\n\xC3\xA9\r\n"},
    {"Crlf", "one\r\ntwo\r\n", "UTF-8", std::nullopt},
    {"Lf", "one\ntwo\n", "UTF-8", std::nullopt},
    {"Cr", "one\rtwo\r", "UTF-8", std::nullopt},
    {"Mixed", "a\r\nb\nc\rd\n\r\n\r", "UTF-8", std::nullopt},
    {"NoFinalBreak", "a\nb", "UTF-8", std::nullopt},
    {"Empty", "", "UTF-8", ""},
    {"Nul", "a\0b\n"s, "UTF-8", "a\0b\n"s},
    {"NoGoodGuess", "abc\x81\x8D def\x81\n", "", std::nullopt},
};

// GoogleTest finds this by the argument's namespace and shows the case's name instead of its raw
// bytes.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.name;
}

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

}  // namespace

TEST_P(RoundTripTest, SavesTheBytesItLoaded) {
    const RoundTripCase& c = GetParam();
    TempFolder folder;
    TempFolder::WriteBytes(folder.Path("in"), c.bytes);

    TextBlock block;
    ASSERT_TRUE(block.LoadFromFile(folder.Path("in"))) << block.LastError();
    if (!c.charset.empty()) {
        EXPECT_EQ(block.Encoding().charset, c.charset);
    }
    if (c.text) {
        EXPECT_EQ(block.Text(), *c.text);
    }
    ASSERT_TRUE(block.SaveToFile(folder.Path("out"))) << block.LastError();
    EXPECT_EQ(TempFolder::ReadBytes(folder.Path("out")), c.bytes);

    TextBlock inMemory;
    inMemory.LoadFromBytes(c.bytes);
    EXPECT_EQ(inMemory.ToBytes(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTripTest, testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextBlockTest, MissingFileLeavesTheBlockEmptyAndSaysWhy) {
    TempFolder folder;
    TextBlock block;
    // Gives the block text and an encoding from an earlier load, which the failed load must clear
    // away.
    block.LoadFromBytes("\xFF\xFE"
                        "a\0"s);
    EXPECT_FALSE(block.LoadFromFile(folder.Path("missing.php")));
    EXPECT_NE(block.LastError().find(folder.Path("missing.php")), std::string::npos);
    EXPECT_NE(block.LastError().find("No such file"), std::string::npos);
    EXPECT_EQ(block.Size(), 0u);
    EXPECT_TRUE(block.AtEnd());
    EXPECT_EQ(block.Encoding(), TextEncoding{});
}

TEST(TextBlockTest, TextTheEncodingCannotHoldIsNotSaved) {
    TempFolder folder;
    std::string old = "caf\xE9\n";
    TempFolder::WriteBytes(folder.Path("page.html"), old);
    TextBlock block;
    // U+2603 has no byte in ISO-8859-1, so the conversion fails, and that must happen before the
    // old file is touched.
    block.SetText("snow \xE2\x98\x83\n");
    block.SetEncoding({"ISO-8859-1", false});
    EXPECT_FALSE(block.SaveToFile(folder.Path("page.html")));
    EXPECT_NE(block.LastError().find(folder.Path("page.html")), std::string::npos);
    EXPECT_EQ(TempFolder::ReadBytes(folder.Path("page.html")), old);
}

TEST(TextBlockTest, EditsKeepTheBreaksOfOtherLines) {
    TextBlock block;
    block.LoadFromBytes("one\r\ntwo\nthree\rfour");
    // Each position counts the edits before it: "th" begins at 9 in the loaded text and at 11 once
    // two bytes stand before "two".
    block.Insert(5, "2:");  // before "two"
    block.Erase(11, 2);     // "th" of "three"
    block.Insert(block.Size(), "!");
    EXPECT_EQ(block.ToBytes(), "one\r\n2:two\nree\rfour!");
}

TEST(TextBlockTest, EditInUtf16FileIsSavedAsUtf16) {
    TextBlock block;
    block.LoadFromBytes("\xFF\xFE"
                        "a\0\r\0\n\0b\0"s);
    // Positions count bytes of the UTF-8 text without the BOM, so b is at 3. The two bytes of é
    // become one UTF-16 unit, E9 00.
    block.Insert(3, "\xC3\xA9");  // after "a\r\n"
    EXPECT_EQ(block.ToBytes(), "\xFF\xFE"
                               "a\0\r\0\n\0\xE9\0b\0"s);
}

TEST(TextBlockTest, LineTable) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A break closes a line and opens none, so "a\n" is one line. In "a\r\r\nb" the first CR
    // stands alone and the second belongs to the CRLF, which gives an empty line between.
    const Case cases[] = {
        {"", {}},           {"a", {"a"}},
        {"a\n", {"a"}},     {"a\r\nb\rc\n", {"a", "b", "c"}},
        {"\n\n", {"", ""}}, {"a\r\r\nb", {"a", "", "b"}},
        {"\r", {""}},
    };
    for (const Case& c : cases) {
        TextBlock block = BlockOf(c.text);
        EXPECT_EQ(block.AtEnd(), c.lines.empty()) << c.text;
        EXPECT_EQ(block.LineCount(), static_cast<int64_t>(c.lines.size())) << c.text;
        EXPECT_EQ(Lines(block), c.lines) << c.text;
        EXPECT_EQ(block.ReadLine(), "") << c.text;  // past the end
    }
}

// Edits drop the line index and appends update it in place; either way the lines must be those of a
// block that scans the same text afresh. Bytes are mostly breaks, to hit CR/LF pairs being made and split.
TEST(TextBlockTest, LineIndexFollowsEdits) {
    std::mt19937 random(7);
    const char alphabet[] = {'\r', '\n', '\r', '\n', 'x'};
    TextBlock block;
    std::string text;
    for (int step = 0; step < 600; ++step) {
        std::string bytes(1 + random() % 3, '\0');
        for (char& c : bytes)
            c = alphabet[random() % 5];
        size_t position = random() % (text.size() + 1);
        switch (random() % 3) {
        case 0:
            block.Insert(text.size(), bytes);
            text += bytes;
            break;
        case 1:
            block.Insert(position, bytes);
            text.insert(position, bytes);
            break;
        default:
            // May reach past the end; std::string stops there and the block must do the same.
            block.Erase(position, bytes.size());
            text.erase(position, bytes.size());
        }
        TextBlock fresh = BlockOf(text);
        ASSERT_EQ(block.LineCount(), fresh.LineCount()) << "step " << step;
        ASSERT_EQ(block.DominantLineBreak(), fresh.DominantLineBreak()) << "step " << step;
        if (step % 10 == 0) {
            ASSERT_EQ(Lines(block), Lines(fresh)) << "step " << step;
        }
    }
}

// Each line of "other" is added as AppendLine adds one: the block's own break closes an open last line,
// then each line gets that break.
TEST(TextBlockTest, AppendLineAndInsertBlockUseTheDominantBreak) {
    struct Case {
        std::string text;
        std::string other;
        std::string expected;
    };
    // LF is the break where the text has none. In "a\rb\rc\n" two CRs outvote one LF, so x ends
    // with CR. An empty block adds nothing, not even a break after "a".
    const Case cases[] = {
        {"", "x", "x\n"},
        {"a", "x", "a\nx\n"},
        {"a\r\nb", "x\ny", "a\r\nb\r\nx\r\ny\r\n"},
        {"a\r\n", "x", "a\r\nx\r\n"},
        {"a\rb\rc\n", "x", "a\rb\rc\nx\r"},
        {"a", "", "a"},
        // An empty line after a closing CR: a bare LF would merge into CRLF and the line would be lost.
        {"x\ny\nz\r", "\n", "x\ny\nz\r\r\n"},
    };
    for (const Case& c : cases) {
        TextBlock other = BlockOf(c.other);
        TextBlock appended = BlockOf(c.text);
        for (const std::string& line : Lines(other))
            appended.AppendLine(line);
        EXPECT_EQ(appended.Text(), c.expected) << c.text << " + " << c.other;

        TextBlock inserted = BlockOf(c.text);
        // Lines(other) above left other at its end; all of its lines must be inserted all the
        // same.
        inserted.InsertBlock(other);
        EXPECT_EQ(inserted.Text(), c.expected) << c.text << " + " << c.other;
        EXPECT_EQ(inserted.LineCount(), BlockOf(c.expected).LineCount());
    }
}

TEST(TextBlockTest, InsertBlockOfItself) {
    // The lines to add are those from before the call: b gets its missing break first, then a and
    // b follow once more, though the block grows while it is its own source.
    TextBlock block = BlockOf("a\nb");
    block.InsertBlock(block);
    EXPECT_EQ(block.Text(), "a\nb\na\nb\n");
}

// Building a large block line by line must not rescan it for every line.
TEST(TextBlockTest, AppendingManyLinesStaysLinear) {
    TextBlock block;
    // Rescanning for each line would visit some 45 billion lines in total (300000 squared,
    // halved), so a block that did it would show by the time the test takes.
    for (int i = 0; i < 300000; ++i)
        block.AppendLine("line " + std::to_string(i));
    EXPECT_EQ(block.LineCount(), 300000);
    for (int i = 0; i < 150000; ++i)
        block.ReadLine();
    EXPECT_EQ(block.ReadLine(), "line 150000");
}

TEST(TextBlockTest, CopyResetAndClear) {
    TextBlock source;
    // Big-endian UTF-16: the BOM FE FF, then 00 61 and 00 0A, the text "a\n".
    source.LoadFromBytes("\xFE\xFF\0a\0\n"s);
    source.SetKind("php");
    source.SetTextMode(3);

    TextBlock copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Text(), "a\n");
    EXPECT_EQ(copy.Encoding(), (TextEncoding{"UTF-16BE", true}));
    EXPECT_EQ(copy.Kind(), "php");
    EXPECT_EQ(copy.TextMode(), 3);

    // Clear drops the text but keeps the encoding; Reset puts that back to the default too.
    copy.Clear();
    EXPECT_EQ(copy.Size(), 0u);
    EXPECT_EQ(copy.Encoding(), (TextEncoding{"UTF-16BE", true}));
    copy.Reset();
    EXPECT_EQ(copy.Encoding(), TextEncoding{});
    EXPECT_TRUE(copy.AtEnd());
}
