/*
 * Turns changes to a log into calls of the look callback, by one of two routes that Watch picks. A
 * local log goes through the file watcher: a signal first re-checks which file is watched, then
 * starts the settle timer, whose timeout makes the call. A server's log uses the repeating timer
 * alone, which SetActive starts and stops.
 */
#include "php/ErrorLogWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <sys/stat.h>

namespace {

// Changes already queued when the first is handled are read together, in one look.
constexpr int kSettleMilliseconds = 0;

}  // namespace

ErrorLogWatch::ErrorLogWatch(std::function<void()> look) : mLook(std::move(look)) {
    mSettle.setSingleShot(true);
    mSettle.setInterval(kSettleMilliseconds);
    QObject::connect(&mSettle, &QTimer::timeout, [this] { mLook(); });
    QObject::connect(&mWatcher, &QFileSystemWatcher::fileChanged, [this](const QString&) { Changed(); });
    QObject::connect(&mWatcher, &QFileSystemWatcher::directoryChanged, [this](const QString&) { Changed(); });
    mServerTimer.setInterval(kServerSeconds * 1000);
    QObject::connect(&mServerTimer, &QTimer::timeout, [this] { mLook(); });
}

void ErrorLogWatch::Watch(const FileInfo& logFile) {
    Stop();
    // Set after Stop, which clears it.
    mServer = logFile.IsRemote();
    if (mServer) {
        mActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        if (mActive) mServerTimer.start();
        return;
    }
    mLogPath = QString::fromStdString(logFile.FilePath());
    const QString folder = QFileInfo(mLogPath).absolutePath();
    // The folder is watched as well because a log that does not exist yet cannot be watched
    // itself.
    mWatcher.addPath(folder);
    WatchLogFile();
}

void ErrorLogWatch::WatchLogFile() {
    struct stat info {};
    const bool exists = ::stat(QFile::encodeName(mLogPath).constData(), &info) == 0;
    const bool watched = mWatcher.files().contains(mLogPath);
    // The path alone cannot tell a rotated log from its successor, so the inode decides; 0 stands
    // for no log.
    if (exists && watched && info.st_ino == mLogInode) return;
    if (watched) mWatcher.removePath(mLogPath);
    mLogInode = exists ? info.st_ino : 0;
    if (exists) mWatcher.addPath(mLogPath);
}

void ErrorLogWatch::Stop() {
    mSettle.stop();
    mServerTimer.stop();
    mServer = false;
    const QStringList watched = mWatcher.files() + mWatcher.directories();
    if (!watched.isEmpty()) mWatcher.removePaths(watched);
    mLogPath.clear();
}

void ErrorLogWatch::SetActive(bool active) {
    mActive = active;
    if (!mServer) return;
    // Starting a running timer again would begin its 10 seconds anew and put off the next look.
    if (active && !mServerTimer.isActive()) mServerTimer.start();
    if (!active) mServerTimer.stop();
}

void ErrorLogWatch::Changed() {
    // A watch follows the file it was set on, which a rotation moves away: another file now at the path
    // is watched afresh.
    if (!mLogPath.isEmpty()) WatchLogFile();
    if (!mSettle.isActive()) mSettle.start();
}
