#pragma once
// What keeps the Errors pane live: the report of one tab's file as its error_log grows, and the watch
// that says when to look at the log again. A local log is watched, and its folder too (a log that
// appears, or another put in its place); a server's log is asked for its size every 10 seconds, and only
// while Penwick is the active window, since that costs the server a request each time.
#include "components/php/LiveErrorReport.h"
#include "components/remote/FileInfo.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The report of one tab, kept with the tab while its file stays the same.
struct ErrorPaneReport {
    explicit ErrorPaneReport(std::string filePath) : live(std::move(filePath)) {}

    LiveErrorReport live;
    FileInfo logFile;
    std::string fileName;  // the tab's, for the note of a log without its entries
    // The pane's rows: those of the first read, then those each later read added, each piece shared with
    // the pane as it is; or a note that says why there are none.
    std::vector<std::shared_ptr<const std::string>> pieces;
    bool hasRows = false;
    // A server's log is read over a link of its own, kept for the next look.
    std::shared_ptr<class FileLink> serverLink;
};

class ErrorLogWatch {
public:
    static constexpr int kServerSeconds = 10;

    // look is called when the log should be looked at again.
    explicit ErrorLogWatch(std::function<void()> look);

    // Watches a local log (by its full path) or a server's log, until Stop or the next Watch.
    void Watch(const FileInfo& logFile);
    void Stop();
    // Where the log is on a server: whether Penwick is the active window now.
    void SetActive(bool active);
    // Whether the server's log is asked for its size now.
    bool AsksServer() const { return mServerTimer.isActive(); }

private:
    void Changed();
    // Watches the file now at the log's path, unless it is the one watched already.
    void WatchLogFile();

    std::function<void()> mLook;
    QFileSystemWatcher mWatcher;
    QTimer mSettle;  // one look for a burst of changes
    QTimer mServerTimer;
    QString mLogPath;
    uint64_t mLogInode = 0;
    bool mServer = false;
    bool mActive = false;
};
