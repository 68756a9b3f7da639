// Files named on Penwick's command line, or handed over by a second Penwick started on the same desktop:
// each opens in a tab of its own as Open From Network and Open From FTP open them, and the window comes
// to the front.
#include "app/frmPenwick2.h"
#include "components/editor/EditDocument.h"
#include "components/filelink/FileLink.h"

#include <QThread>
#include <QTimer>

namespace {
constexpr int kRetryMs = 100;
}

void frmPenwick2::OpenTargets(const std::vector<LaunchTarget>& targets) {
    mWaitingTargets.insert(mWaitingTargets.end(), targets.begin(), targets.end());
    if (mWaitingTargets.empty()) return;
    // Inside a nested event loop something waits for the user or for work (a question, a progress
    // window, an open of our own): new tabs now would change the tab set under its feet.
    if (QThread::currentThread()->loopLevel() > 1) {
        if (!mTargetsRetry) {
            mTargetsRetry = true;
            QTimer::singleShot(kRetryMs, this, [this] {
                mTargetsRetry = false;
                OpenTargets({});
            });
        }
        return;
    }
    while (!mWaitingTargets.empty()) {
        const LaunchTarget target = mWaitingTargets.front();
        mWaitingTargets.erase(mWaitingTargets.begin());
        Guarded([&] { OpenTarget(target); });
    }
    BringToFront();
}

void frmPenwick2::OpenTarget(const LaunchTarget& target) {
    // A file open already (brought back with its unsaved text, or handed over twice) is shown, not opened
    // a second time beside itself.
    FileInfo asked;
    if (target.remote)
        asked.SetServerFile(target.server, target.serverPath);
    else
        asked.SetFullPath(target.localPath);
    if (const int32_t open = TabOfFile(asked.IsRemote() ? asked.RemotePath() : asked.FullPath()); open > 0) {
        SwitchToTab(open);
        return;
    }
    // The empty tab Penwick starts with takes the first file, as it takes recovered text.
    const bool reuse = mTabCount == 1 && Tab(1).Modified == No && !Tab(1).File->GetFileInfo().NamesFile() &&
                       Tab(1).Document->Content().Size() == 0;
    if (!reuse) AddTab();
    FileLink& link = *Tab(mCurrentTab).File;
    FileInfo info;
    if (target.remote) {
        info.SetServerFile(target.server, target.serverPath);
        // The saved site and the keychain connect it quietly; otherwise the connection dialog asks.
        if (!link.ConnectTo(target.server, true)) {
            if (!reuse) DropTab(mCurrentTab, false);
            SetStatusText(QStringLiteral("Not opened: %1 (not connected to %2)")
                              .arg(QString::fromStdString(target.Text()),
                                   QString::fromStdString(target.server.Display())));
            return;
        }
    } else {
        // A file that is not there yet opens empty, named, and is made by its first save.
        info.SetFullPath(target.localPath);
    }
    link.SetFileInfo(info);
    OpenIntoTab();
}

void frmPenwick2::BringToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
