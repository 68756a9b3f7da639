#include "components/php/ErrorReportBuilder.h"

#include "components/text/MemoryAdvice.h"
#include "components/text/TextBlock.h"
#include "components/text/TextSpan.h"
#include "components/text/Utf8.h"

#include <filesystem>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kPlace = " IN /";  // in any letter case: PHP writes " in /"
constexpr std::string_view kOnLine = " on line ";
constexpr std::string_view kHead = "<BODY>\n";
constexpr std::string_view kTail = "</BODY>\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr size_t kSmallReport = size_t(16) << 20;
constexpr size_t npos = std::string_view::npos;

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The bytes that would be read as markup. Every byte of every row's message is looked at, so eight
// are tested at once while none of them is one, and the rest one at a time against a table.
constexpr std::string_view kMarkup = "&<>\"'";
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;
constexpr std::array<bool, 256> kIsMarkup = [] {
    std::array<bool, 256> table{};
    for (char c : kMarkup)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool HoldsByte(uint64_t word, char c) {
    const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ((x - kOnes) & ~x & kHighs) != 0;
}

size_t FindMarkup(std::string_view text, size_t from) {
    for (uint64_t word; from + sizeof word <= text.size(); from += sizeof word) {
        std::memcpy(&word, text.data() + from, sizeof word);
        if (std::any_of(kMarkup.begin(), kMarkup.end(), [word](char c) { return HoldsByte(word, c); })) break;
    }
    for (; from < text.size(); ++from)
        if (kIsMarkup[static_cast<unsigned char>(text[from])]) return from;
    return npos;
}

// Cuts the line number off the place of an entry ("site/page.php on line 7", or "site/page.php:7" as an
// uncaught exception names it), leaving the path; false when the place names no line.
bool CutLineNumber(TextSpan& place, std::string_view& number) {
    const std::string_view where = place.View();
    size_t end = where.find(kOnLine);
    if (end != npos) {
        number = where.substr(end + kOnLine.size());
    } else if (end = where.rfind(':'); end != npos) {
        number = where.substr(end + 1);
    } else {
        return false;
    }
    place.EndAt(static_cast<long>(end) + 1);
    return true;
}

std::string_view EntityFor(char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return "&#39;";
    }
}

}  // namespace

ErrorReportBuilder::ErrorReportBuilder(std::string fileName)
    : mFileName(std::move(fileName)), mReport(kHead) {}

void ErrorReportBuilder::AddLine(std::string_view line) {
    // An entry starts with its time stamp in brackets; anything else (a stack trace's lines) is no entry.
    if (line.empty() || line.front() != '[') return;
    const size_t close = line.find(']', 1);
    if (close == npos) return;
    TextSpan entry, message, place;
    entry.Borrow(line);
    entry.StartAt(static_cast<long>(close) + 2);
    // PHP writes the file last (" in /site/page.php on line 7"): a message that names a path of its own
    // ("cannot read in /etc/app.ini on line 4") must not be taken for the place of the entry.
    entry.SplitAtLast(kPlace, message, place);
    std::string_view number;
    if (!CutLineNumber(place, number)) return;
    if (EndsWith(place.View(), mFileName)) AddRow(number, message.View());
}

void ErrorReportBuilder::AddLog(const TextBlock& log) {
    MakeRoomFor(log.Size());
    log.ForEachPiece([this](const char* data, size_t size) { AddPiece({data, size}); });
    EndLog();
}

std::string ErrorReportBuilder::AddLogFile(const std::string& path, const SafeFile::Progress& progress,
                                           size_t pieceSize) {
    std::error_code unknown;
    const auto size = std::filesystem::file_size(path, unknown);
    if (!unknown) MakeRoomFor(size);
    bool utf8 = true;
    std::string error = SafeFile::ReadPieces(
        path, [&](std::string_view piece) { return utf8 = AddFilePiece(piece); }, progress, pieceSize);
    // A file shorter than a byte-order mark.
    if (error.empty() && utf8 && mFileStart.size() < kUtf8Bom.size()) utf8 = AddUtf8Piece(mFileStart);
    if (error.empty() && utf8 && mUnfinished.empty()) {
        EndLog();
        return {};
    }
    // Not read, or not UTF-8: nothing of it counts, and the rows it gave so far go.
    ForgetPieces();
    mReport.assign(kHead);
    mRows = 0;
    if (!error.empty()) return error;
    TextBlock log;
    if (!log.LoadFromFile(path, progress)) return log.LastError();
    AddLog(log);
    return {};
}

// The last line of a log need not end with a break.
void ErrorReportBuilder::EndLog() {
    mBreaks.Finish([this](size_t, size_t, LineBreakScanner::Kind) { EndLine({}); });
    if (!mCarry.empty()) AddLine(mCarry);
    ForgetPieces();
}

void ErrorReportBuilder::ForgetPieces() {
    mCarry.clear();
    mBreaks.Reset();
    mUnfinished.clear();
    mFileStart.clear();
}

// The byte-order mark goes, as a TextBlock drops it; its bytes may come in more than one piece.
bool ErrorReportBuilder::AddFilePiece(std::string_view piece) {
    if (mFileStart.size() < kUtf8Bom.size()) {
        const size_t taken = std::min(kUtf8Bom.size() - mFileStart.size(), piece.size());
        mFileStart.append(piece.substr(0, taken));
        piece.remove_prefix(taken);
        if (mFileStart.size() < kUtf8Bom.size()) return true;
        if (!AddUtf8Piece(mFileStart == kUtf8Bom ? std::string_view() : std::string_view(mFileStart)))
            return false;
    }
    return AddUtf8Piece(piece);
}

bool ErrorReportBuilder::AddUtf8Piece(std::string_view piece) {
    if (!mUnfinished.empty()) {
        // The character begun at the end of the last piece, whole: its lead byte says how long it is.
        const size_t length = Utf8::LengthFromLead(mUnfinished[0]);
        const size_t missing = std::min(length - mUnfinished.size(), piece.size());
        mUnfinished.append(piece.substr(0, missing));
        piece.remove_prefix(missing);
        if (mUnfinished.size() < length) return true;
        if (!Utf8::IsValid(mUnfinished)) return false;
        AddPiece(mUnfinished);
        mUnfinished.clear();
    }
    const size_t tail = Utf8::UnfinishedTail(piece);
    const std::string_view whole = piece.substr(0, piece.size() - tail);
    if (!Utf8::IsValid(whole)) return false;
    AddPiece(whole);
    mUnfinished.assign(piece.substr(whole.size()));
    return true;
}

void ErrorReportBuilder::AddPiece(std::string_view piece) {
    size_t start = 0;
    const size_t open = mBreaks.Scan(piece, [&](size_t lineEnd, size_t next, LineBreakScanner::Kind) {
        EndLine(piece.substr(start, lineEnd - start));
        start = next;
    });
    mCarry.append(piece.substr(start, open - start));
}

void ErrorReportBuilder::EndLine(std::string_view tail) {
    if (mCarry.empty()) {
        AddLine(tail);
        return;
    }
    mCarry.append(tail);
    AddLine(mCarry);
    mCarry.clear();
}

void ErrorReportBuilder::AddRow(std::string_view number, std::string_view message) {
    mReport.append("<a href='Line#");
    WriteEscaped(number);
    mReport.append("'>");
    WriteEscaped(number);
    mReport.append(": ");
    WriteEscaped(message);
    mReport.append("</a><br>\n");
    ++mRows;
}

void ErrorReportBuilder::WriteEscaped(std::string_view text) {
    for (size_t start = 0;;) {
        const size_t special = FindMarkup(text, start);
        mReport.append(text.substr(start, special - start));
        if (special == npos) return;
        mReport.append(EntityFor(text[special]));
        start = special + 1;
    }
}

// Rows are seldom much longer than the log lines they come from, so room for a little more than the log
// is reserved at once: growing a report of hundreds of megabytes would copy it again and again, and fresh
// pages are dear. Pages are not touched until rows are written, so a log with few rows costs nothing.
void ErrorReportBuilder::MakeRoomFor(size_t logBytes) {
    const size_t room = mReport.size() + logBytes + logBytes / 4 + kTail.size();
    if (mReport.capacity() >= room) return;
    mReport.reserve(room);
    PreferHugePages(mReport.data(), mReport.capacity());
}

std::string ErrorReportBuilder::Finish() {
    mReport.append(kTail);
    // The report stays with its tab: a small one gives back the room it did not use, while a big one is
    // not copied again for the sake of room that was never touched.
    if (mReport.size() < kSmallReport) mReport.shrink_to_fit();
    std::string report = std::move(mReport);
    mReport.assign(kHead);
    mRows = 0;
    return report;
}
