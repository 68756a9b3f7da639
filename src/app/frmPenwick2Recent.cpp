// File > Recent: the last files opened or saved under a new name, local and on servers, newest first.
// Kept in the settings ("RecentFiles"); a server file with the name of its saved site, never a password.
// Reopening goes the way Open From FTP and Open From Network go, through a tab's file link.
#include "app/frmPenwick2.h"
#include "components/editor/Inkwell.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include <filesystem>

namespace {
const QString kRecentKey = QStringLiteral("RecentFiles");

// A menu shows "&" as the mark of the key that chooses an item; a path's own "&" stays an "&".
QString MenuText(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

QMenu* frmPenwick2::RecentMenu() const {
    return mCommands->Menu("recent");
}

RememberedFile frmPenwick2::Remember(const FileInfo& info) const {
    RememberedFile file;
    file.onServer = info.IsRemote();
    file.path = file.onServer ? info.RemotePath() : info.FullPath();
    if (file.onServer && mLinkServices.siteName) file.site = mLinkServices.siteName(info.Server());
    return file;
}

FileInfo frmPenwick2::RememberedInfo(const RememberedFile& file) const {
    FileInfo info;
    if (!file.onServer) {
        info.SetFullPath(file.path);
        return info;
    }
    ServerAddress server;
    std::string path;
    if (!ServerAddress::Parse(file.path, server, path)) return info;
    // The saved site says where and as whom to connect now.
    if (!file.site.empty() && mLinkServices.site)
        if (const std::optional<ServerAddress> site = mLinkServices.site(file.site)) server = *site;
    info.SetServerFile(server, path);
    return info;
}

frmPenwick2::Reopened frmPenwick2::Reopen(const RememberedFile& file) {
    const FileInfo info = RememberedInfo(file);
    if (!info.NamesFile()) return Reopened::Gone;
    const std::shared_ptr<FileLink> link = NewFileLink();
    if (!info.IsRemote()) {
        std::error_code error;
        // A file that cannot be looked at (a folder without access) is not called gone: opening says why.
        if (!std::filesystem::exists(file.path, error) && !error) return Reopened::Gone;
    } else {
        const ServerAddress& server = info.Server();
        link->SetFileInfo(info);
        // Quietly with what this run or the keychain knows; otherwise the connection dialog asks, filled in.
        if (!link->ConnectTo(server)) {
            std::string unused1, unused2;
            link->Connect(unused1, unused2);
        }
        if (!link->IsConnected() || link->Session()->Address().Key() != server.Key()) return Reopened::No;
        const bool there = link->FileExists(info.ServerFolder() + info.FileName());
        if (!there && !link->LastOperationFailed()) return Reopened::Gone;
    }
    return OpenInOwnTab(info, link, true) ? Reopened::Yes : Reopened::No;
}

void frmPenwick2::mnuRecentFile_Click(const RememberedFile& file) {
    WaitPointer wait(mPlatform, this);
    // A file open in a tab already is shown there, not opened twice.
    if (const int32_t open = mTabs->TabOfFile(RememberedInfo(file)); open > 0) {
        SwitchToTab(open);
        mRecent.Add(file);
    } else if (Reopen(file) == Reopened::Gone) {
        mRecent.Remove(file.path);
        mPlatform.MsgBox(this, QString::fromStdString(file.path) + QStringLiteral(" no longer exists."),
                         MsgButtons::OK, MsgIcon::Exclamation, Platform::AppTitle());
    }
    StoreRecent();
    FillRecentMenu();
}

void frmPenwick2::RememberRecent(const FileInfo& info) {
    if (!info.NamesFile() || mRestoringSession) return;
    mRecent.Add(Remember(info));
    StoreRecent();
    FillRecentMenu();
}

void frmPenwick2::LoadRecent() {
    std::vector<RememberedFile> files;
    if (mEnvironment.settings) {
        const auto settings = mEnvironment.settings->Open();
        const int count = settings->beginReadArray(kRecentKey);
        for (int n = 0; n < count; ++n) {
            settings->setArrayIndex(n);
            files.push_back({settings->value(QStringLiteral("Path")).toString().toStdString(),
                             settings->value(QStringLiteral("Server"), false).toBool(),
                             settings->value(QStringLiteral("Site")).toString().toStdString()});
        }
        settings->endArray();
    }
    mRecent = RecentFiles(std::move(files));
    FillRecentMenu();
}

void frmPenwick2::StoreRecent() {
    if (!mEnvironment.settings) return;
    const auto settings = mEnvironment.settings->Open();
    settings->remove(kRecentKey);
    settings->beginWriteArray(kRecentKey, static_cast<int>(mRecent.Files().size()));
    int n = 0;
    for (const RememberedFile& file : mRecent.Files()) {
        settings->setArrayIndex(n++);
        settings->setValue(QStringLiteral("Path"), QString::fromStdString(file.path));
        settings->setValue(QStringLiteral("Server"), file.onServer);
        if (!file.site.empty()) settings->setValue(QStringLiteral("Site"), QString::fromStdString(file.site));
    }
    settings->endArray();
}

void frmPenwick2::FillRecentMenu() {
    QMenu* menu = RecentMenu();
    // The item that was chosen may be the one running now: it goes once control is back in the event loop.
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    int n = 0;
    for (const RememberedFile& file : mRecent.Files()) {
        ++n;
        // Alt+F, R, then the digit: 1 to 9, and 0 for the tenth.
        const QString key = n < 10 ? QStringLiteral("&%1").arg(n) : QStringLiteral("1&0");
        QString text = key + QStringLiteral("  ") + MenuText(file.path);
        if (!file.site.empty()) text += QStringLiteral("  (") + MenuText(file.site) + QStringLiteral(")");
        QAction* action = menu->addAction(text);
        action->setObjectName(QStringLiteral("mnuRecentFile%1").arg(n));
        connect(action, &QAction::triggered, this,
                [this, file] { Guarded([this, file] { mnuRecentFile_Click(file); }); });
    }
    menu->menuAction()->setEnabled(n > 0);
}
