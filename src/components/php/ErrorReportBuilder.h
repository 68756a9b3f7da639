#pragma once
// The report of the Errors pane: the entries of a site's PHP error log that concern one file, as HTML
// rows in log order, each a link "Line#N" to the line where the error was raised. It knows nothing of
// Qt, so that it is tested and measured without a window.
//
// A log entry looks like
//   [10-Jan-2024 10:00:00 UTC] PHP Warning:  Undefined variable $x in /home/site/index.php on line 12
// and becomes the row
//   <a href='Line#12'>12:  PHP Warning:  Undefined variable $x</a><br>
// An entry counts when its path ends with the file's name. One of another file of that name
// (/home/site/lib/index.php, /home/site/myindex.php) shows its path, relative to the file's folder when it
// lies under it, and its link names that file too, percent-encoded:
//   <a href='Line#3@lib/index.php'>3: [lib/index.php]  PHP Warning: ...</a><br>
// A message longer than kShownCharacters is cut there, with "…", and is whole in the link's title.
// Everything that comes from the log is escaped: it holds text that visitors of the site chose.
// Beside the HTML, the rows are kept as data (Rows()), for the editor's margin.
#include "components/text/LineBreakScanner.h"
#include "components/text/SafeFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TextBlock;

// One row of the report as data: the line it links to (0 when the log names none that is a number), its
// message without the blanks PHP writes before it, whole, and, for another file's row, that file's path
// as the row shows it (empty for the file's own rows).
struct ErrorRow {
    int64_t line = 0;
    std::string message;
    std::string path;
    bool operator==(const ErrorRow&) const = default;
};

class ErrorReportBuilder {
public:
    static constexpr size_t kShownCharacters = 300;
    // Rows() keeps at most this many: a margin cannot show more, and a log of millions of entries must
    // not have each message kept twice.
    static constexpr size_t kListedRows = 10000;
    // How every report starts; rows of another source go in after it.
    static constexpr std::string_view kReportHead = "<BODY>\n";

    // filePath: the file the report is for, by its full local path, or by its path on the server
    // ("/site/index.php"), which PHP's path for it ends with ("/home/anna/site/index.php").
    explicit ErrorReportBuilder(std::string filePath);

    // Looks at one log line, without its line break; an entry of the file adds a row.
    void AddLine(std::string_view line);
    // Every line of the log, broken where a TextBlock breaks lines (LF, CRLF, CR), without a copy.
    void AddLog(const TextBlock& log);
    // Every line of the log file at path, read a piece at a time, so that a log of gigabytes is never held
    // whole. The rows are those AddLog gives for the file read into a TextBlock: a log that is not UTF-8
    // as it stands (another character set) is read that way instead, to be decoded as any file is.
    // Answers an empty text when the log was read, otherwise why not (it is not there, it cannot be read,
    // progress said stop); the rows are then those of an empty log.
    // pieceSize: the bytes read at a time.
    std::string AddLogFile(const std::string& path, const SafeFile::Progress& progress = {},
                           size_t pieceSize = size_t(4) << 20);
    // The report, one line each: "<BODY>", the rows, "</BODY>". The builder is empty afterwards.
    std::string Finish();
    size_t RowCount() const { return mRows; }
    // A report without rows that says why in a line of text (there is no log, it has no entries, ...).
    static std::string NoteReport(std::string_view note);
    // The rows so far as data, in log order, each distinct row once (a page that warns on every visit
    // writes the same entry again and again), at most kListedRows. After Finish, until the builder is used
    // again, they are the report's, with the paths of other files' rows filled in.
    const std::vector<ErrorRow>& Rows() const { return mRowList; }
    // Text as HTML shows it: every markup character written as its entity.
    static std::string Escaped(std::string_view text);

    // --- a log read as it grows, a piece at a time (LiveErrorReport) ---
    // One piece of the log's bytes, following the last one, from the log's first byte on; a line may go
    // on in the next piece. A byte that is not part of a well-formed UTF-8 character (a visitor of the
    // site can put one there) is read as its Latin-1 character, or as U+FFFD where Latin-1 has only a
    // control character: the log is read on from where it was, whatever its bytes.
    void AddLogPiece(std::string_view piece) { AddFilePiece(piece, true); }
    // The rows the pieces gave since the last call, without "<BODY>" once Restart was called (as a live
    // report does first). Rows() has them as data too. A line the last piece left
    // unfinished is still being written: its row comes with the piece that ends it. The paths of other
    // files are written as far as the entries so far tell which one is the file.
    std::string TakeRows();
    // Forgets every piece and row: the log is read anew from its start.
    void Restart();
    // Room for the rows of a log of about logBytes, made at once.
    void ExpectLog(size_t logBytes) { MakeRoomFor(logBytes); }

private:
    // One piece of the log's text; a line may go on in the next piece.
    void AddPiece(std::string_view piece);
    void EndLine(std::string_view tail);
    void AddRow(std::string_view number, std::string_view message, std::string_view place);
    // place: an entry's path without its leading "/".
    bool IsTheFile(std::string_view place) const;
    // linkEnd: where the row's link would name the file.
    void NotePlace(std::string_view place, size_t linkEnd);
    // Writes the path of each row that is another file's, once all rows are known.
    void WritePaths(std::optional<uint32_t> file, std::string_view folder);
    void WriteEscaped(std::string_view text);
    void WriteLinkNumber(std::string_view number);
    void MakeRoomFor(size_t logBytes);
    // One piece of a log file's bytes, checked to be UTF-8 across the pieces' edges; false when not,
    // unless repair stands in for each byte that is not (AddLogPiece).
    bool AddFilePiece(std::string_view piece, bool repair = false);
    bool AddUtf8Piece(std::string_view piece, bool repair);
    void AddRepaired(std::string_view bytes);
    void EndLog();
    // What the pieces so far left unfinished goes, without adding a row.
    void ForgetPieces();
    void ForgetRows();
    void ListRow(std::string_view number, std::string_view text, uint32_t place);
    void ForgetLastRows();
    // The id in mPaths of the file itself when the log writes it from another root; none when a row named
    // the file's path as given.
    std::optional<uint32_t> FileId() const;
    // How a row shows the path mPaths[id] of another file: relative to folder when it lies under it.
    std::string_view ShownPath(uint32_t id, std::string_view folder) const;
    void FillRowPaths(std::optional<uint32_t> file, std::string_view folder);

    std::string mFilePath;
    std::string mFileName;
    size_t mRows = 0;
    // The rows whose entry does not name the file's path as given: where their path would be written
    // and which of mPaths it is. Which of them is the file itself (on a server, whose paths PHP writes
    // from another root) is known only once every entry was seen.
    struct PathAt {
        size_t link;    // in the row's link, after its line number
        size_t offset;  // in the row's text
        uint32_t path;
    };
    std::vector<PathAt> mPathsAt;
    std::vector<std::string> mPaths;  // with their leading "/"
    std::unordered_map<std::string, uint32_t> mPathIds;
    bool mSawFile = false;  // a row named the file's path as given
    std::string mReport;
    bool mRowsOnly = false;  // Restart was called: the report is taken as rows, without its head
    // Where the lines of the pieces end, and the start of a line that the last piece left unfinished.
    LineBreakScanner mBreaks;
    std::string mCarry;
    // The first bytes of a character that the last piece of a file began and the next one ends.
    std::string mUnfinished;
    // The first bytes of a log file, until it is known whether they are a byte-order mark.
    std::string mFileStart;
    // The rows as data; for each, its place in mPaths or kOwnPlace, and what makes rows the same.
    static constexpr uint32_t kOwnPlace = UINT32_MAX;
    std::vector<ErrorRow> mRowList;
    std::vector<uint32_t> mRowPlaces;
    std::unordered_set<std::string> mListed;
    bool mRowsFinished = false;  // mRowList is the last report's, until a row of the next comes
};
