#include "components/text/TextBlock.h"

#include "components/base/Failure.h"
#include "components/text/SafeFile.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

constexpr std::string_view kBreakBytes[] = {"\n", "\r\n", "\r"};

std::string_view BytesOf(TextBlock::LineBreak lineBreak) {
    return kBreakBytes[static_cast<int>(lineBreak)];
}

// Calls f(line) for each line of text, without its break.
template <class F> void ForEachLine(std::string_view text, F&& f) {
    LineBreakScanner breaks;
    size_t start = 0;
    const auto line = [&](size_t lineEnd, size_t next, TextBlock::LineBreak) {
        f(text.substr(start, lineEnd - start));
        start = next;
    };
    const size_t open = breaks.Scan(text, line);
    bool closingCr = false;
    breaks.Finish([&](size_t, size_t, TextBlock::LineBreak) { closingCr = true; });
    // The last line, when it holds text or a closing CR ends it ("a\n" is one line).
    if (start < open || closingCr) f(text.substr(start, open - start));
}

// Records the breaks of the text in a line index, one piece of the text at a time.
class LineIndexer {
public:
    LineIndexer(size_t textSize, std::vector<size_t>& lineStarts, size_t* counts)
        : mTextSize(textSize), mLineStarts(lineStarts), mCounts(counts) {}

    void Scan(const char* data, size_t size, size_t offset) {
        mBreaks.Scan({data, size},
                     [&](size_t, size_t next, TextBlock::LineBreak kind) { Break(kind, offset + next); });
    }
    void Finish() {
        mBreaks.Finish([this](size_t, size_t, TextBlock::LineBreak kind) { Break(kind, mTextSize); });
    }

private:
    // A break at the very end starts no further line: "a\n" is one line.
    void Break(TextBlock::LineBreak kind, size_t nextLine) {
        ++mCounts[static_cast<int>(kind)];
        if (nextLine < mTextSize) mLineStarts.push_back(nextLine);
    }

    LineBreakScanner mBreaks;
    size_t mTextSize;
    std::vector<size_t>& mLineStarts;
    size_t* mCounts;
};

}  // namespace

bool TextBlock::LoadFromFile(const std::string& path, const SafeFile::Progress& progress) {
    std::string bytes;
    std::string error = SafeFile::ReadAll(path, bytes, progress);
    if (!error.empty()) {
        Reset(0);
        mLastError = error;
        return false;
    }
    LoadFromBytes(std::move(bytes));
    return true;
}

bool TextBlock::SaveToFile(const std::string& path, const SafeFile::Progress& progress) const {
    if (mEncoding.charset == "UTF-8") {
        // Straight from the buffer's pieces: saving a 100 MB text copies nothing.
        std::vector<std::string_view> pieces{mEncoding.bom ? "\xEF\xBB\xBF" : ""};
        mText.ForEachPiece([&](const char* data, size_t size) { pieces.emplace_back(data, size); });
        mLastError = SafeFile::Write(path, pieces, progress);
        return mLastError.empty();
    }
    std::string bytes;
    try {
        bytes = ToBytes();
    } catch (const Failure& failure) {
        mLastError = "Cannot save '" + path + "': " + failure.Description();
        return false;
    }
    mLastError = SafeFile::Write(path, bytes, progress);
    return mLastError.empty();
}

void TextBlock::LoadFromBytes(std::string bytes) {
    mText.Assign(TextEncoding::Decode(std::move(bytes), mEncoding));
    ForgetLineIndex();
    mReadLine = 0;
    mLastError.clear();
}

// UTF-8, the usual case, goes straight from the buffer: a 100 MB document is copied once, not three times.
std::string TextBlock::ToBytes() const {
    if (mEncoding.charset != "UTF-8") return mEncoding.Encode(Text());
    std::string bytes(mEncoding.bom ? "\xEF\xBB\xBF" : "");
    bytes.reserve(bytes.size() + Size());
    mText.ForEachPiece([&](const char* data, size_t size) { bytes.append(data, size); });
    return bytes;
}

void TextBlock::Reset(int32_t) {
    // The text mode stays: it was set from the file's name, before the text was emptied.
    Clear();
    mEncoding = {};
    mLastError.clear();
}

void TextBlock::Clear() {
    mText.Clear();
    ForgetLineIndex();
    mReadLine = 0;
}

void TextBlock::Close() {
    Clear();
    std::vector<size_t>().swap(mLineStarts);
}

std::string TextBlock::Text() const {
    return mText.Copy();
}

void TextBlock::SetText(std::string utf8) {
    mText.Assign(std::move(utf8));
    ForgetLineIndex();
    mReadLine = 0;
}

template <class Lines> std::string TextBlock::BytesForLines(const Lines& lines) const {
    std::string_view lineBreak = BytesOf(DominantLineBreak());
    std::string bytes;
    if (std::empty(lines)) return bytes;
    if (Size() > 0 && !EndsWithLineBreak()) bytes = lineBreak;
    char last = Size() > 0 ? mText.At(Size() - 1) : '\0';
    for (std::string_view line : lines) {
        if (!bytes.empty()) last = bytes.back();
        // "\n" straight after a closing "\r" would fuse with it into one CRLF break and lose the line.
        bool fuses = line.empty() && lineBreak == "\n" && last == '\r';
        bytes += line;
        bytes += fuses ? "\r\n" : lineBreak;
    }
    return bytes;
}

void TextBlock::AppendLine(std::string_view line) {
    AppendBytes(BytesForLines(std::initializer_list<std::string_view>{line}));
}

void TextBlock::InsertBlock(const TextBlock& other, int32_t, int32_t) {
    std::string text = other.Text();  // first: other may be this block
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    AppendBytes(BytesForLines(lines));
}

void TextBlock::CopyFrom(const TextBlock& other) {
    if (&other == this) return;
    SetText(other.Text());
    mEncoding = other.mEncoding;
    mKind = other.mKind;
    mTextMode = other.mTextMode;
}

void TextBlock::MoveFirst() {
    mReadLine = 0;
}

std::string TextBlock::ReadLine() {
    EnsureLineIndex();
    if (AtEnd()) return {};
    size_t line = static_cast<size_t>(mReadLine++);
    size_t start = mLineStarts[line];
    size_t end = line + 1 < mLineStarts.size() ? mLineStarts[line + 1] : Size();
    if (end > start && mText.At(end - 1) == '\n') --end;
    if (end > start && mText.At(end - 1) == '\r') --end;
    return mText.Copy(start, end - start);
}

bool TextBlock::AtEnd() const {
    return mReadLine >= LineCount();
}

int64_t TextBlock::LineCount() const {
    EnsureLineIndex();
    return static_cast<int64_t>(mLineStarts.size());
}

void TextBlock::Insert(size_t position, std::string_view utf8) {
    if (position >= Size()) {
        AppendBytes(utf8);
        return;
    }
    mText.Insert(position, utf8);
    ForgetLineIndex();
}

void TextBlock::Erase(size_t position, size_t length) {
    mText.Erase(position, length);
    ForgetLineIndex();
}

TextBlock::LineBreak TextBlock::DominantLineBreak() const {
    constexpr size_t kSample = 1 << 20;
    size_t sampled[3] = {0, 0, 0};
    const size_t* counts = mBreakCounts;
    if (mLineIndexValid || Size() <= 4 * kSample) {
        EnsureLineIndex();
    } else {
        // A large text whose index is not built yet (it was just loaded): its first megabyte decides.
        LineBreakScanner breaks;
        size_t left = kSample;
        mText.ForEachPiece([&](const char* data, size_t size) {
            const size_t taken = std::min(size, left);
            left -= taken;
            breaks.Scan({data, taken},
                        [&](size_t, size_t, LineBreak kind) { ++sampled[static_cast<int>(kind)]; });
        });
        counts = sampled;
    }
    // Ties go to the earlier kind: LF, then CRLF, then CR.
    auto most = std::max_element(counts, counts + 3);
    return *most == 0 ? LineBreak::LF : static_cast<LineBreak>(most - counts);
}

bool TextBlock::EndsWithLineBreak() const {
    if (Size() == 0) return false;
    char last = mText.At(Size() - 1);
    return last == '\n' || last == '\r';
}

void TextBlock::EnsureLineIndex() const {
    if (mLineIndexValid) return;
    mLineStarts.clear();
    std::fill(std::begin(mBreakCounts), std::end(mBreakCounts), 0);
    IndexFrom(0);
    mLineIndexValid = true;
}

void TextBlock::IndexFrom(size_t lineStart) const {
    if (lineStart < Size()) mLineStarts.push_back(lineStart);
    LineIndexer scanner(Size(), mLineStarts, mBreakCounts);
    size_t offset = 0;
    mText.ForEachPiece([&](const char* data, size_t size) {
        // Only the part from lineStart on is new to the index.
        size_t skip = std::min(size, lineStart - std::min(lineStart, offset));
        scanner.Scan(data + skip, size - skip, offset + skip);
        offset += size;
    });
    scanner.Finish();
}

// The last line is scanned again with the new bytes: its break is forgotten first, because a closing
// CR followed by a new LF becomes one CRLF.
void TextBlock::AppendBytes(std::string_view bytes) {
    if (!mLineIndexValid || mLineStarts.empty()) {
        mText.Append(bytes);
        if (mLineIndexValid) IndexFrom(0);
        return;
    }
    size_t lastLine = mLineStarts.back();
    mLineStarts.pop_back();
    if (EndsWithLineBreak()) {
        bool crlf = Size() - lastLine >= 2 && mText.At(Size() - 2) == '\r' && mText.At(Size() - 1) == '\n';
        --mBreakCounts[static_cast<int>(crlf                           ? LineBreak::CRLF
                                        : mText.At(Size() - 1) == '\n' ? LineBreak::LF
                                                                       : LineBreak::CR)];
    }
    mText.Append(bytes);
    IndexFrom(lastLine);
}
