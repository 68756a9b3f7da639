#pragma once
// An ordered list of text lines with a reading position, kept as one UTF-8 buffer so that a 100 MB file
// is one allocation, not a million. The buffer holds every line's own line break (CRLF, LF or CR), so a
// file read and written back keeps its bytes; the file's encoding and byte-order mark are remembered.
#include "components/text/GapBuffer.h"
#include "components/text/LineBreakScanner.h"
#include "components/text/SafeFile.h"
#include "components/text/TextEncoding.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextBlock {
public:
    using LineBreak = LineBreakScanner::Kind;  // LF, CRLF, CR

    // --- reading and writing files ---
    // Answers false (and leaves the block empty) when the file cannot be read.
    // Progress hears the bytes read and may stop the reading.
    bool LoadFromFile(const std::string& path, const SafeFile::Progress& progress = {});
    // Writes the block in its encoding, safely (temporary file, sync, rename). Answers false on failure,
    // including text the encoding cannot hold or a stop asked by progress; LastError() then says why.
    bool SaveToFile(const std::string& path, const SafeFile::Progress& progress = {}) const;
    // The same, from and to bytes in memory (server transfers).
    void LoadFromBytes(std::string bytes);
    std::string ToBytes() const;  // throws Failure when the encoding cannot hold the text
    const std::string& LastError() const { return mLastError; }

    // --- whole-text access ---
    void Reset(int32_t mode = 0);  // emptied; encoding back to UTF-8 without BOM; kind and text mode kept
    void Clear();                  // emptied; encoding kept
    void Close();                  // released
    std::string Text() const;      // the whole text, UTF-8, with its line breaks
    std::string AllText() const { return Text(); }
    void SetText(std::string utf8);
    size_t Size() const { return mText.Size(); }

    // --- line access ---
    // One line at the end. A block that does not end with a line break gets one first.
    void AppendLine(std::string_view line);
    void AddText(std::string_view line) { AppendLine(line); }
    // other's lines at the end, each as AppendLine would add it; a and b are not used.
    void InsertBlock(const TextBlock& other, int32_t a = 0, int32_t b = 0);
    void CopyFrom(const TextBlock& other);  // becomes a copy of other
    void MoveFirst();
    std::string ReadLine();  // the line at the reading position, without its break; moves on
    bool AtEnd() const;
    int64_t LineCount() const;

    // --- edits from the editor: byte offsets into the UTF-8 text ---
    void Insert(size_t position, std::string_view utf8);
    void Erase(size_t position, size_t length);

    // --- what the file was ---
    const std::string& Kind() const { return mKind; }
    void SetKind(const std::string& kind) { mKind = kind; }
    int32_t TextMode() const { return mTextMode; }
    void SetTextMode(int32_t mode) { mTextMode = mode; }
    const TextEncoding& Encoding() const { return mEncoding; }
    void SetEncoding(const TextEncoding& e) { mEncoding = e; }
    // The break that most lines use (LF for a block without breaks), counted over the first megabyte
    // unless the line index is built: a 100 MB file must not pay for it when it is shown.
    LineBreak DominantLineBreak() const;
    // Calls f(const char*, size_t) on the whole text in order, in at most two pieces, without a copy.
    template <class F> void ForEachPiece(F&& f) const { mText.ForEachPiece(f); }
    bool EndsWithLineBreak() const;

private:
    void EnsureLineIndex() const;
    void IndexFrom(size_t lineStart) const;
    void ForgetLineIndex() { mLineIndexValid = false; }
    // Appends at the end and keeps a built line index up to date, so that building a block line by
    // line, or typing at its end, does not rescan it.
    void AppendBytes(std::string_view bytes);
    // The bytes that add these lines at the end, as AppendLine would add each of them.
    template <class Lines> std::string BytesForLines(const Lines& lines) const;

    GapBuffer mText;
    TextEncoding mEncoding;
    std::string mKind = "txt";
    int32_t mTextMode = 0;
    mutable std::string mLastError;  // SaveToFile is const but must say why it failed
    int64_t mReadLine = 0;
    // Start offsets of lines, rebuilt lazily after edits: typing must not pay for a million lines.
    mutable std::vector<size_t> mLineStarts;
    mutable size_t mBreakCounts[3] = {};  // lines ending in LF, CRLF and CR, in LineBreak order
    mutable bool mLineIndexValid = false;
};
