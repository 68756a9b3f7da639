/*
 * Finds out how a file's bytes were encoded, turns them into UTF-8 and back. Decode tries a
 * byte-order mark first, then well-formed UTF-8, then the detector's guess, and falls back on
 * ISO-8859-1, which cannot fail. A marked UTF-16 text or a guess counts only when converting it
 * back gives the same bytes. DecodeKnown and Encode work from a charset already settled and do no
 * guessing. ISO-8859-1 is converted by hand here, other character sets through iconv, one
 * Converter for each conversion.
 */
#include "components/text/TextEncoding.h"

#include "components/base/Failure.h"
#include "components/text/AsciiCase.h"
#include "components/text/Utf8.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kLatin1 = "ISO-8859-1";
// Enough for the detector to be sure; feeding it a whole 100 MB file would only cost time.
constexpr size_t kDetectorSample = 4 << 20;

// A byte from 0x80 up becomes two: its top two bits go into the lead byte and its low six into the
// continuation. 0xE9 gives 0xC3 0xA9. The eighth reserved on top is only an estimate, and the
// string grows when there are more such bytes.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The reverse of Latin1ToUtf8: 0xC3 0xA9 becomes 0xE9 again. Lead bytes 0xC2 and 0xC3 cover
// exactly U+0080 to U+00FF, so another lead byte, or a pair cut short, means that the text does
// not fit and gives nothing.
std::optional<std::string> Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && Utf8::IsContinuation(utf8[i + 1])) {
            out += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Owns one iconv handle, so it cannot be copied: two owners would close the same handle twice.
// Check Valid() before Convert, as iconv_open fails for a pair of character sets it does not know.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : mHandle(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (Valid()) iconv_close(mHandle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return mHandle != reinterpret_cast<iconv_t>(-1); }

    // Nothing when a byte does not belong to the source character set or has no place in the target.
    std::optional<std::string> Convert(std::string_view in) {
        // Twice the input is a first guess. The 16 keeps the size above zero for empty input, so
        // that doubling it makes room.
        std::string out(in.size() * 2 + 16, '\0');
        char* source = const_cast<char*>(in.data());
        size_t sourceLeft = in.size();
        size_t used = 0;
        bool flushing = false;
        for (;;) {
            // Worked out anew each round, because growing out may move its buffer. Only the count
            // in used stays true across a resize.
            char* target = out.data() + used;
            size_t targetLeft = out.size() - used;
            // The final call without input lets stateful character sets (ISO-2022-JP) close their shifts.
            size_t result = flushing ? iconv(mHandle, nullptr, nullptr, &target, &targetLeft)
                                     : iconv(mHandle, &source, &sourceLeft, &target, &targetLeft);
            used = out.size() - targetLeft;
            if (result == static_cast<size_t>(-1)) {
                // E2BIG only means that out is full. iconv has moved source and sourceLeft past
                // what it converted, so the next round goes on from there. Other errors are a
                // malformed or cut-off sequence, or a character without a place in the target.
                if (errno != E2BIG) return std::nullopt;
                out.resize(out.size() * 2);
                continue;
            }
            // A positive count means characters were replaced by look-alikes: the text would change.
            if (result > 0) return std::nullopt;
            // The loop ends after a flush that succeeded. A flush that runs out of room is
            // repeated with a larger buffer, as flushing stays true.
            if (flushing) break;
            flushing = true;
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t mHandle;
};

// An unknown character set gives nothing, just as a failed conversion does, so callers need only
// one check.
std::optional<std::string> Convert(const std::string& to, const std::string& from, std::string_view in) {
    Converter converter(to, from);
    if (!converter.Valid()) return std::nullopt;
    return converter.Convert(in);
}

std::string DetectCharset(std::string_view bytes) {
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, bytes.data(), std::min(bytes.size(), kDetectorSample));
    uchardet_data_end(detector);
    // Copied into a string before the detector is deleted, as the detector owns the returned text.
    // It is empty when uchardet has no guess.
    std::string charset = uchardet_get_charset(detector);
    uchardet_delete(detector);
    return charset;
}

std::string_view BomOf(const std::string& charset) {
    if (SameIgnoringCase(charset, "UTF-8")) return kUtf8Bom;
    if (SameIgnoringCase(charset, "UTF-16LE")) return kUtf16LeBom;
    if (SameIgnoringCase(charset, "UTF-16BE")) return kUtf16BeBom;
    return {};
}

// The text only if writing it back in the same character set gives exactly the same bytes.
std::optional<std::string> DecodeExactly(std::string_view bytes, const std::string& charset) {
    std::optional<std::string> text = Convert("UTF-8", charset, bytes);
    if (!text) return std::nullopt;
    // A conversion that succeeds may still lose bytes: where a character set can write one
    // character in two ways, the way back picks one of them.
    std::optional<std::string> back = Convert(charset, "UTF-8", *text);
    if (!back || *back != bytes) return std::nullopt;
    return text;
}

// Detectors call most Western text ISO-8859-1, but in files that is nearly always Windows-1252,
// whose 0x80-0x9F are printable characters (the euro sign) rather than control codes. A guess of
// UTF-8 is dropped: the bytes are known not to be, and iconv lets some malformed UTF-8 through.
std::vector<std::string> Candidates(std::string charset) {
    // ASCII can be the guess for bytes that are not, since the detector sees only the first 4 MB
    // and the first high byte may come later.
    if (SameIgnoringCase(charset, "ISO-8859-1") || SameIgnoringCase(charset, "ASCII"))
        return {"WINDOWS-1252"};
    // An empty list sends Decode to its ISO-8859-1 fallback.
    if (charset.empty() || SameIgnoringCase(charset, "UTF-8")) return {};
    return {charset};
}

}  // namespace

std::string TextEncoding::Decode(std::string bytes, TextEncoding& detected) {
    detected = TextEncoding{};
    std::string_view view = bytes;
    for (const char* charset : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
        std::string_view bom = BomOf(charset);
        if (!view.starts_with(bom)) continue;
        if (bom == kUtf8Bom) {
            // This changes the buffer that view looks into, so view must not be used from here on.
            bytes.erase(0, bom.size());
            detected = {charset, true};
            return bytes;
        }
        if (auto text = DecodeExactly(view.substr(bom.size()), charset)) {
            detected = {charset, true};
            return std::move(*text);
        }
        // No other mark can match. The bytes, mark included, are then treated like those of a file
        // without one.
        break;
    }
    // detected still holds its defaults here, UTF-8 without a mark, which is the right answer for
    // these bytes.
    if (Utf8::IsValid(view)) return bytes;
    for (const std::string& charset : Candidates(DetectCharset(view))) {
        if (auto text = DecodeExactly(view, charset)) {
            detected = {charset, false};
            return std::move(*text);
        }
    }
    detected = {std::string(kLatin1), false};
    return Latin1ToUtf8(view);
}

std::optional<std::string> TextEncoding::DecodeKnown(std::string bytes) const {
    // Without a mark to expect this is empty, and the test below passes for whatever bytes come.
    std::string_view bomBytes = bom ? BomOf(charset) : std::string_view();
    if (!std::string_view(bytes).starts_with(bomBytes)) return std::nullopt;
    if (SameIgnoringCase(charset, "UTF-8")) {
        bytes.erase(0, bomBytes.size());
        if (!Utf8::IsValid(bytes)) return std::nullopt;
        return bytes;
    }
    std::string_view view = std::string_view(bytes).substr(bomBytes.size());
    // Must use the same mapping as Encode, not iconv, so that a file read through the fallback is
    // written back alike.
    if (SameIgnoringCase(charset, kLatin1)) return Latin1ToUtf8(view);
    return Convert("UTF-8", charset, view);
}

std::string TextEncoding::Encode(const std::string& utf8) const {
    std::string out(bom ? BomOf(charset) : std::string_view());
    if (SameIgnoringCase(charset, "UTF-8")) return out + utf8;
    std::optional<std::string> bytes =
        SameIgnoringCase(charset, kLatin1) ? Utf8ToLatin1(utf8) : Convert(charset, "UTF-8", utf8);
    // Thrown rather than writing a substitute character; TextBlock::SaveToFile turns it into its
    // error text.
    if (!bytes) throw Failure("the text has characters that " + charset + " cannot hold");
    return out + *bytes;
}
