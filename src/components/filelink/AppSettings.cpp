#include "components/filelink/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AppSettings::AppSettings(QString iniFile) : mIniFile(std::move(iniFile)) {}

namespace {
// The settings name servers, users, key files and certificates: for the user alone. The file is made
// 0600 before anything is written to it, and QSettings keeps the mode of the file it replaces; one made
// wider by an older Penwick is narrowed here.
void KeepPrivate(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    struct stat info {};
    if (::stat(file.constData(), &info) != 0) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        const int made = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (made >= 0) ::close(made);
        return;
    }
    if (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) ::chmod(file.constData(), 0600);
}
}  // namespace

std::unique_ptr<QSettings> AppSettings::Open() const {
    auto settings = mIniFile.isEmpty() ? std::make_unique<QSettings>()
                                       : std::make_unique<QSettings>(mIniFile, QSettings::IniFormat);
    KeepPrivate(settings->fileName());
    return settings;
}

QString AppSettings::ConfigFolder() const {
    const QString folder = mIniFile.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                               : QFileInfo(mIniFile).absolutePath();
    QDir().mkpath(folder);
    return folder;
}
