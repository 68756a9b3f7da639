#pragma once
// The Errors pane's report of one file, kept up to date while the site's error_log grows: the log is read
// whole once, and after that only the bytes written since, from where the last read ended. A log that is
// shorter than what was read, or another file put in its place, was rotated: it is read anew from its
// start. The bytes come from a local file (ReadLocal) or in pieces from elsewhere (a server's download:
// Resume, then AddPiece). Whatever the bytes, a read goes on from where the last one ended: a byte that is
// not UTF-8 (which a visitor of the site can have PHP write) never makes the whole log be read again.
// Free of Qt, like the builder it feeds.
#include "components/php/ErrorReportBuilder.h"
#include "components/text/SafeFile.h"

#include <cstdint>
#include <string>
#include <string_view>

class LiveErrorReport {
public:
    // filePath: as ErrorReportBuilder takes it.
    explicit LiveErrorReport(std::string filePath);

    // What one read added.
    struct Update {
        bool restarted = false;  // the rows given before are gone: the log was read anew from its start
        bool missing = false;    // there is no log (any more)
        std::string error;       // why the log could not be read; empty when it was read or is missing
        std::string rows;        // the rows added, in log order, without "<BODY>"
    };

    // Reads what the local log at path holds beyond what was read before.
    Update ReadLocal(const std::string& path, const SafeFile::Progress& progress = {},
                     size_t pieceSize = size_t(4) << 20);

    // A log that comes in pieces: its size now. Answers the offset to read from, restarting the report
    // (restarted) when the log shrank; equal to size when nothing is new.
    uint64_t Resume(uint64_t size, bool& restarted);
    // The next piece of the log from that offset on (ErrorReportBuilder::AddLogPiece).
    void AddPiece(std::string_view piece);
    // The rows the pieces gave since the last call.
    std::string TakeRows() { return mBuilder.TakeRows(); }
    // The log is gone: the next read starts from nothing.
    void Forget();

    // The rows so far as data (ErrorReportBuilder::Rows).
    const std::vector<ErrorRow>& Rows() const { return mBuilder.Rows(); }
    uint64_t BytesRead() const { return mRead; }
    size_t RowCount() const { return mBuilder.RowCount(); }

private:
    Update ReadFrom(int fd, const std::string& path, uint64_t size, const SafeFile::Progress& progress,
                    size_t pieceSize);

    ErrorReportBuilder mBuilder;
    uint64_t mRead = 0;
    // Which file was read: another one at the path is a new log.
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
};
