#include "components/filelink/AppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

AppSettings::AppSettings(QString iniFile) : mIniFile(std::move(iniFile)) {}

std::unique_ptr<QSettings> AppSettings::Open() const {
    if (mIniFile.isEmpty()) return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(mIniFile, QSettings::IniFormat);
}

QString AppSettings::ConfigFolder() const {
    const QString folder = mIniFile.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                               : QFileInfo(mIniFile).absolutePath();
    QDir().mkpath(folder);
    return folder;
}
