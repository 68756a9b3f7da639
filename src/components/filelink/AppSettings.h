#pragma once
// Where Penwick keeps what it remembers between runs: the application's own settings, or one INI file
// named when made (tests, and anyone who wants their settings beside the program). The server windows
// open a fresh QSettings for each use, so a worker thread may read while the window thread writes.
#include <QString>

#include <memory>

class QSettings;

class AppSettings {
public:
    // An empty iniFile means the application's own settings (organisation and application name).
    explicit AppSettings(QString iniFile = {});

    std::unique_ptr<QSettings> Open() const;
    // The folder for files kept beside the settings (known_hosts): the INI file's folder, or the
    // application's configuration folder. Made when missing.
    QString ConfigFolder() const;

private:
    QString mIniFile;
};
