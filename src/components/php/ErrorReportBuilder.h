#pragma once
// The report of the Errors pane: the entries of a site's PHP error log that concern one file, as HTML
// rows in log order, each a link "Line#N" to the line where the error was raised. It knows nothing of
// Qt, so that it is tested and measured without a window.
//
// A log entry looks like
//   [10-Jan-2024 10:00:00 UTC] PHP Warning:  Undefined variable $x in /home/site/index.php on line 12
// and becomes the row
//   <a href='Line#12'>12:  PHP Warning:  Undefined variable $x</a><br>
// The message and the number are escaped: they hold text that visitors of the site chose.
#include "components/text/LineBreakScanner.h"
#include "components/text/SafeFile.h"

#include <string>
#include <string_view>

class TextBlock;

class ErrorReportBuilder {
public:
    // fileName: the name of the file without its folder; an entry is the file's when its path ends so.
    explicit ErrorReportBuilder(std::string fileName);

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

private:
    // One piece of the log's text; a line may go on in the next piece.
    void AddPiece(std::string_view piece);
    void EndLine(std::string_view tail);
    void AddRow(std::string_view number, std::string_view message);
    void WriteEscaped(std::string_view text);
    void MakeRoomFor(size_t logBytes);
    // One piece of a log file's bytes, checked to be UTF-8 across the pieces' edges; false when not.
    bool AddFilePiece(std::string_view piece);
    bool AddUtf8Piece(std::string_view piece);
    void EndLog();
    // What the pieces so far left unfinished goes, without adding a row.
    void ForgetPieces();

    std::string mFileName;
    size_t mRows = 0;
    std::string mReport;
    // Where the lines of the pieces end, and the start of a line that the last piece left unfinished.
    LineBreakScanner mBreaks;
    std::string mCarry;
    // The first bytes of a character that the last piece of a file began and the next one ends.
    std::string mUnfinished;
    // The first bytes of a log file, until it is known whether they are a byte-order mark.
    std::string mFileStart;
};
