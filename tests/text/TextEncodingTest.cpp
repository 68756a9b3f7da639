#include "components/text/TextEncoding.h"
#include "components/base/Failure.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string charset;
    bool bom;
    std::string text;
};

const DecodeCase kDecodeCases[] = {
    {"Utf8", "caf\xC3\xA9\n", "UTF-8", false, "caf\xC3\xA9\n"},
    {"Utf8WithNul", "a\0b\n"s, "UTF-8", false, "a\0b\n"s},
    {"Utf8Bom", "\xEF\xBB\xBF<p>\n", "UTF-8", true, "<p>\n"},
    {"Utf16LeBom",
     "\xFF\xFE"
     "a\0\xE9\0\r\0\n\0"s,
     "UTF-16LE", true, "a\xC3\xA9\r\n"},
    {"Utf16BeBom", "\xFE\xFF\0a\0\xE9"s, "UTF-16BE", true, "a\xC3\xA9"},
    {"Windows1252",
     "<p>Le caf\xE9 co\xFBte 5 \x80, la cr\xE8me br\xFBl\xE9"
     "e 7 \x80.</p>\n",
     "WINDOWS-1252", false,
     "<p>Le caf\xC3\xA9 co\xC3\xBBte 5 \xE2\x82\xAC, la cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
     "e 7 \xE2\x82\xAC.</p>\n"},
    // No charset given: anything but UTF-8 that gives the bytes back will do.
    // A BOM that promises UTF-16 but an odd number of bytes.
    {"BrokenUtf16",
     "\xFF\xFE"
     "a\0b"s,
     "", false, ""},
    // Overlong form, lone surrogate, beyond U+10FFFF, cut-off sequence: not UTF-8, so not read as such.
    {"OverlongSlash", "a\xC0\xAF", "", false, ""},
    {"Surrogate", "a\xED\xA0\x80", "", false, ""},
    {"BeyondUnicode", "a\xF4\x90\x80\x80", "", false, ""},
    {"CutOff", "abc\xE2\x82", "", false, ""},
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

}  // namespace

TEST_P(DecodeTest, DetectsTheEncodingAndWritesTheSameBytesBack) {
    const DecodeCase& c = GetParam();
    TextEncoding detected;
    std::string text = TextEncoding::Decode(c.bytes, detected);
    if (!c.charset.empty()) {
        EXPECT_EQ(detected.charset, c.charset);
        EXPECT_EQ(detected.bom, c.bom);
        EXPECT_EQ(text, c.text);
    } else {
        EXPECT_NE(detected.charset, "UTF-8");
    }
    EXPECT_EQ(detected.Encode(text), c.bytes);
}

// Told the encoding (as a journal that remembers it is), decoding gives what detecting gave.
TEST_P(DecodeTest, DecodesTheSameWhenTheEncodingIsKnown) {
    const DecodeCase& c = GetParam();
    if (c.charset.empty()) return;
    EXPECT_EQ(TextEncoding({c.charset, c.bom}).DecodeKnown(c.bytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(Bytes, DecodeTest, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Valid UTF-8 is by far the common case: it must come back as the very same allocation.
TEST(TextEncodingTest, Utf8IsNotCopied) {
    std::string bytes(1 << 20, 'a');
    bytes += "\xC3\xA9";
    const char* storage = bytes.data();
    TextEncoding detected;
    std::string text = TextEncoding::Decode(std::move(bytes), detected);
    EXPECT_EQ(text.data(), storage);
}

TEST(TextEncodingTest, BytesNotInTheKnownEncodingAreRefused) {
    const std::pair<TextEncoding, std::string> cases[] = {
        {{"UTF-8", true}, "no BOM"},
        {{"UTF-8", false}, "a\xC0\xAF"},
        {{"UTF-16LE", true},
         "\xFF\xFE"
         "a"},
        {{"UTF-16LE", true}, "a\0b\0"s},
        {{"NO-SUCH-CHARSET", false}, "a"},
    };
    for (const auto& [encoding, bytes] : cases)
        EXPECT_EQ(encoding.DecodeKnown(bytes), std::nullopt) << encoding.charset << " " << bytes;
}

TEST(TextEncodingTest, KnownUtf8IsNotCopied) {
    std::string bytes(1 << 20, 'a');
    const char* storage = bytes.data();
    std::optional<std::string> text = TextEncoding{}.DecodeKnown(std::move(bytes));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->data(), storage);
}

// The detector reads only the start of a large file; the verdict must still cover all of it.
TEST(TextEncodingTest, LateByteThatBreaksTheGuessFallsBackToLatin1) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += "Le caf\xE9 co\xFBte 5 \x80.\n";
    bytes += "\x81\x8D\x8F\x90\x9D\n";  // holes in Windows-1252
    TextEncoding detected;
    std::string text = TextEncoding::Decode(bytes, detected);
    EXPECT_EQ(detected.charset, "ISO-8859-1");
    EXPECT_EQ(detected.Encode(text), bytes);
}

// Big5 has two codes for the same character; iconv reads both but writes back only the usual one. A
// file that uses the other is therefore not read as Big5, or saving it would change bytes not edited.
TEST(TextEncodingTest, ReadingThatWouldNotWriteBackIsRefused) {
    const std::string sentence =
        "\xba\xf4\xaf\xb8\xaa\xba\xad\xba\xad\xb6\xa4\x77\xb8\x67\xa7\xf3\xb7\x73\xa1\x41"
        "\xbd\xd0\xc0\xcb\xac\x64\xbf\xf9\xbb\x7e\xb0\x4f\xbf\xfd\xbb\x50\xb3\x5d\xa9\x77"
        "\xc0\xc9\xae\xd7\xa1\x43";
    std::string plain;
    for (int i = 0; i < 20; ++i)
        plain += sentence;
    TextEncoding detected;
    TextEncoding::Decode(plain, detected);
    ASSERT_EQ(detected.charset, "BIG5");

    std::string withDuplicate = plain + "\xA2\xCC\n";
    std::string text = TextEncoding::Decode(withDuplicate, detected);
    EXPECT_NE(detected.charset, "BIG5");
    EXPECT_EQ(detected.Encode(text), withDuplicate);
}

TEST(TextEncodingTest, TextTheCharsetCannotHoldIsRefused) {
    for (const char* charset : {"ISO-8859-1", "WINDOWS-1252"}) {
        TextEncoding encoding{charset, false};
        EXPECT_THROW(encoding.Encode("price: 5 \xE2\x82\xAC, \xE2\x98\x83"), Failure) << charset;
    }
}
