// Files named on Penwick's command line, or handed over by a second Penwick started on the same desktop:
// each opens in a tab of its own as Open From Network and Open From FTP open them, and the window comes
// to the front.
#include "app/frmPenwick2.h"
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
    FileInfo info;
    if (target.remote)
        info.SetServerFile(target.server, target.serverPath);
    else
        info.SetFullPath(target.localPath);  // one not there yet opens empty, named, made by its first save
    // A file open already (brought back with its unsaved text, or handed over twice) is shown, not opened
    // a second time beside itself.
    if (const int32_t open = mTabs->TabOfFile(info); open > 0) {
        ShowOpenTab(open);
        return;
    }
    const std::shared_ptr<FileLink> link = NewFileLink();
    // The saved site and the keychain connect it quietly; otherwise the connection dialog asks.
    if (target.remote && !link->ConnectTo(target.server, true)) {
        SetStatusText(
            QStringLiteral("Not opened: %1 (not connected to %2)")
                .arg(QString::fromStdString(target.Text()), QString::fromStdString(target.server.Display())));
        return;
    }
    // The empty tab Penwick starts with takes the first file, as it takes recovered text.
    OpenInOwnTab(info, link, TabCount() == 1);
}

void frmPenwick2::BringToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
