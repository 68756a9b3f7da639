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
#include <optional>

namespace {

constexpr std::string_view kPlace = " IN /";  // in any letter case: PHP writes " in /"
constexpr std::string_view kOnLine = " on line ";
constexpr std::string_view kHead = ErrorReportBuilder::kReportHead;
constexpr std::string_view kTail = "</BODY>\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr size_t kSmallReport = size_t(16) << 20;
constexpr size_t npos = std::string_view::npos;

// A path in a link: every byte but letters, digits, "-._~/" written as %XX, so that nothing in it is read
// as markup, as a separator of the link, or as a line break.
void AppendPercentEncoded(std::string& out, std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
}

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

// Where text is cut to keep its first count characters; npos when it has no more than that.
size_t CutAfterCharacters(std::string_view text, size_t count) {
    if (text.size() <= count) return npos;  // fewer bytes than that are fewer characters
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at)
        if (!Utf8::IsContinuation(text[at]) && characters++ == count) return at;
    return npos;
}

// The line a row links to: its number when it is one, else 0.
int64_t LineNumber(std::string_view number) {
    constexpr size_t kDigits = 18;  // fits in an int64_t
    if (number.empty() || number.size() > kDigits) return 0;
    int64_t line = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return 0;
        line = line * 10 + (c - '0');
    }
    return line;
}

// The folder of a path, with its last "/"; empty for a bare name.
std::string_view FolderOf(std::string_view path) {
    return path.substr(0, path.rfind('/') + 1);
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

void AppendEscaped(std::string& out, std::string_view text) {
    for (size_t start = 0;;) {
        const size_t special = FindMarkup(text, start);
        out.append(text.substr(start, special - start));
        if (special == npos) return;
        out.append(EntityFor(text[special]));
        start = special + 1;
    }
}

// A byte that is not part of a well-formed UTF-8 character, as the text it stands for: its Latin-1
// character, the character set of such logs before UTF-8, or U+FFFD where Latin-1 has a control there.
std::string StandInFor(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0xA0) return "\xEF\xBF\xBD";
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

}  // namespace

ErrorReportBuilder::ErrorReportBuilder(std::string filePath)
    : mFilePath(std::move(filePath)), mFileName(mFilePath.substr(mFilePath.rfind('/') + 1)), mReport(kHead) {}

void ErrorReportBuilder::AddLine(std::string_view line) {
    if (mRowsFinished) ForgetLastRows();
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
    if (EndsWith(place.View(), mFileName)) AddRow(number, message.View(), place.View());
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
    if (error.empty() && utf8 && mFileStart.size() < kUtf8Bom.size()) utf8 = AddUtf8Piece(mFileStart, false);
    if (error.empty() && utf8 && mUnfinished.empty()) {
        EndLog();
        return {};
    }
    // Not read, or not UTF-8: nothing of it counts, and the rows it gave so far go.
    ForgetPieces();
    ForgetRows();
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
bool ErrorReportBuilder::AddFilePiece(std::string_view piece, bool repair) {
    if (mFileStart.size() < kUtf8Bom.size()) {
        const size_t taken = std::min(kUtf8Bom.size() - mFileStart.size(), piece.size());
        mFileStart.append(piece.substr(0, taken));
        piece.remove_prefix(taken);
        if (mFileStart.size() < kUtf8Bom.size()) return true;
        if (!AddUtf8Piece(mFileStart == kUtf8Bom ? std::string_view() : std::string_view(mFileStart), repair))
            return false;
    }
    return AddUtf8Piece(piece, repair);
}

bool ErrorReportBuilder::AddUtf8Piece(std::string_view piece, bool repair) {
    if (!mUnfinished.empty()) {
        // The character begun at the end of the last piece, whole: its lead byte says how long it is.
        const size_t length = Utf8::LengthFromLead(mUnfinished[0]);
        const size_t carried = mUnfinished.size();
        const size_t missing = std::min(length - carried, piece.size());
        mUnfinished.append(piece.substr(0, missing));
        if (mUnfinished.size() < length) return true;
        if (Utf8::IsValid(mUnfinished)) {
            AddPiece(mUnfinished);
            piece.remove_prefix(missing);
        } else if (repair) {
            // None of the carried bytes begins a character: each is stood in for, and the piece is
            // read from its start.
            AddRepaired(std::string_view(mUnfinished).substr(0, carried));
        } else {
            return false;
        }
        mUnfinished.clear();
    }
    const size_t tail = Utf8::UnfinishedTail(piece);
    const std::string_view whole = piece.substr(0, piece.size() - tail);
    if (repair)
        AddRepaired(whole);
    else if (Utf8::IsValid(whole))
        AddPiece(whole);
    else
        return false;
    mUnfinished.assign(piece.substr(whole.size()));
    return true;
}

void ErrorReportBuilder::AddRepaired(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t valid = Utf8::ValidPrefix(bytes);
        AddPiece(bytes.substr(0, valid));
        if (valid == bytes.size()) return;
        AddPiece(StandInFor(bytes[valid]));
        bytes.remove_prefix(valid + 1);
    }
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

void ErrorReportBuilder::AddRow(std::string_view number, std::string_view message, std::string_view place) {
    // The message is cut and its title taken after the blanks PHP writes behind the time stamp.
    const size_t lead = std::min(message.find_first_not_of(' '), message.size());
    const std::string_view text = message.substr(lead);
    const size_t cut = CutAfterCharacters(text, kShownCharacters);
    mReport.append("<a href='Line#");
    WriteLinkNumber(number);
    const size_t linkEnd = mReport.size();  // where another file's link names that file
    if (cut != npos) {
        mReport.append("' title='");
        WriteEscaped(text);
    }
    mReport.append("'>");
    WriteEscaped(number);
    mReport.append(": ");
    const bool own = IsTheFile(place);
    if (own)
        mSawFile = true;
    else
        NotePlace(place, linkEnd);
    WriteEscaped(message.substr(0, cut == npos ? npos : lead + cut));
    if (cut != npos) mReport.append(kEllipsis);
    mReport.append("</a><br>\n");
    ++mRows;
    ListRow(number, text, own ? kOwnPlace : mPathsAt.back().path);
}

void ErrorReportBuilder::ListRow(std::string_view number, std::string_view text, uint32_t place) {
    if (mRowList.size() >= kListedRows) return;
    std::string key(number);
    key.push_back('\n');
    key.append(reinterpret_cast<const char*>(&place), sizeof place).append(text);
    if (!mListed.insert(std::move(key)).second) return;
    mRowList.push_back({LineNumber(number), std::string(text), {}});
    mRowPlaces.push_back(place);
}

bool ErrorReportBuilder::IsTheFile(std::string_view place) const {
    return mFilePath.size() == place.size() + 1 && mFilePath.front() == '/' && mFilePath.ends_with(place);
}

void ErrorReportBuilder::NotePlace(std::string_view place, size_t linkEnd) {
    // Entries come in runs of one file: the last row's path is looked at before the table.
    if (!mPathsAt.empty()) {
        const std::string& last = mPaths[mPathsAt.back().path];
        if (last.size() == place.size() + 1 && last.ends_with(place)) {
            mPathsAt.push_back({linkEnd, mReport.size(), mPathsAt.back().path});
            return;
        }
    }
    const auto [known, added] = mPathIds.try_emplace("/" + std::string(place), uint32_t(mPaths.size()));
    if (added) mPaths.push_back(known->first);
    mPathsAt.push_back({linkEnd, mReport.size(), known->second});
}

// A server's PHP writes the file's path from a root of its own ("/home/anna" + "/site/index.php"), so
// the file is the path given when a row named it, else the shortest path that ends with it. Every other
// path is shown in its rows, relative to the folder of the file as the log writes it.
std::optional<uint32_t> ErrorReportBuilder::FileId() const {
    const auto endsWithFile = [this](const std::string& path) {
        if (mFilePath.empty() || !path.ends_with(mFilePath)) return false;
        const size_t before = path.size() - mFilePath.size();
        return before == 0 || mFilePath.front() == '/' || path[before - 1] == '/';
    };
    std::optional<uint32_t> file;
    for (uint32_t id = 0; id < mPaths.size() && !mSawFile; ++id)
        if (endsWithFile(mPaths[id]) && (!file || mPaths[id].size() < mPaths[*file].size())) file = id;
    return file;
}

std::string_view ErrorReportBuilder::ShownPath(uint32_t id, std::string_view folder) const {
    std::string_view path = mPaths[id];
    if (path.starts_with(folder)) path.remove_prefix(folder.size());
    return path;
}

void ErrorReportBuilder::WritePaths(std::optional<uint32_t> file, std::string_view folder) {
    if (mPathsAt.empty()) return;
    std::vector<std::string> shown(mPaths.size());
    std::vector<std::string> linked(mPaths.size());
    for (uint32_t id = 0; id < mPaths.size(); ++id) {
        if (id == file) continue;
        shown[id] = "[";
        AppendEscaped(shown[id], ShownPath(id, folder));
        shown[id].append("] ");
        linked[id] = "@";
        AppendPercentEncoded(linked[id], ShownPath(id, folder));
    }
    size_t added = 0;
    for (const PathAt& at : mPathsAt)
        added += shown[at.path].size() + linked[at.path].size();
    if (added == 0) return;

    std::string report;
    report.reserve(mReport.size() + added + kTail.size());
    size_t from = 0;
    for (const PathAt& at : mPathsAt) {
        report.append(mReport, from, at.link - from).append(linked[at.path]);
        report.append(mReport, at.link, at.offset - at.link).append(shown[at.path]);
        from = at.offset;
    }
    report.append(mReport, from);
    mReport = std::move(report);
}

void ErrorReportBuilder::WriteEscaped(std::string_view text) {
    AppendEscaped(mReport, text);
}

// The number is the log's text, which visitors of the site may write: "@" would start the name of another
// file in the link, so it and "%" are encoded there.
void ErrorReportBuilder::WriteLinkNumber(std::string_view number) {
    for (size_t start = 0;;) {
        const size_t special = number.find_first_of("@%", start);
        WriteEscaped(number.substr(start, special == npos ? npos : special - start));
        if (special == npos) return;
        mReport.append(number[special] == '@' ? "%40" : "%25");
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

void ErrorReportBuilder::FillRowPaths(std::optional<uint32_t> file, std::string_view folder) {
    for (size_t row = 0; row < mRowList.size(); ++row)
        if (mRowPlaces[row] != kOwnPlace && mRowPlaces[row] != file)
            mRowList[row].path = ShownPath(mRowPlaces[row], folder);
}

void ErrorReportBuilder::ForgetLastRows() {
    mRowList.clear();
    mRowsFinished = false;
}

std::string ErrorReportBuilder::Finish() {
    if (mRowsFinished) ForgetLastRows();
    const std::optional<uint32_t> file = FileId();
    const std::string_view folder = FolderOf(file ? mPaths[*file] : mFilePath);
    WritePaths(file, folder);
    FillRowPaths(file, folder);
    mReport.append(kTail);
    // The report stays with its tab: a small one gives back the room it did not use, while a big one is
    // not copied again for the sake of room that was never touched.
    if (mReport.size() < kSmallReport) mReport.shrink_to_fit();
    std::string report = std::move(mReport);
    std::vector<ErrorRow> rows = std::move(mRowList);
    ForgetRows();
    mRowList = std::move(rows);
    mRowsFinished = true;
    return report;
}

std::string ErrorReportBuilder::TakeRows() {
    const std::optional<uint32_t> file = FileId();
    const std::string_view folder = FolderOf(file ? mPaths[*file] : mFilePath);
    WritePaths(file, folder);
    FillRowPaths(file, folder);
    mPathsAt.clear();
    // Rows of hundreds of megabytes are handed over as they are, never copied.
    std::string rows = std::move(mReport);
    mReport.clear();
    return rows;
}

void ErrorReportBuilder::Restart() {
    ForgetPieces();
    mRowsOnly = true;  // rows taken a few at a time come without the report's head
    ForgetRows();
}

void ErrorReportBuilder::ForgetRows() {
    mReport.assign(mRowsOnly ? std::string_view() : kHead);
    mRows = 0;
    mPathsAt = {};
    mPaths = {};
    mPathIds = {};
    mSawFile = false;
    mRowList = {};
    mRowPlaces = {};
    mListed = {};
    mRowsFinished = false;
}

std::string ErrorReportBuilder::Escaped(std::string_view text) {
    std::string out;
    AppendEscaped(out, text);
    return out;
}

std::string ErrorReportBuilder::NoteReport(std::string_view note) {
    std::string report(kHead);
    report.append("<p>");
    AppendEscaped(report, note);
    report.append("</p>\n").append(kTail);
    return report;
}
