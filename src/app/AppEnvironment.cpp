/*
 * Works out where the program finds its shipped files and where it may write, from the
 * executable's place, the platform's data folder and the stored settings. FromApplication settles
 * programFolder first, since its differing from the executable's folder is what sets userFolder.
 * StyleFile and ExecutableFolder later work from those fields.
 */
#include "app/AppEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kStyleFile = QStringLiteral("AppStyles.css");
// Either of the files the build copies beside the program marks a program that keeps its files there.
const QString kShippedFiles[] = {kStyleFile, QStringLiteral("ProcedureLib_Old.dat")};

}  // namespace

QString AppEnvironment::StyleFile() const {
    if (!userFolder.isEmpty()) {
        const QString own = userFolder + QLatin1Char('/') + kStyleFile;
        // A folder of that name does not count, so the shipped style file still applies.
        if (QFileInfo(own).isFile()) return own;
    }
    return programFolder + QLatin1Char('/') + kStyleFile;
}

QString AppEnvironment::ExecutableFolder() const {
    return programFile.isEmpty() ? programFolder : QFileInfo(programFile).absolutePath();
}

QString AppEnvironment::FindProgramFolder(const QString& executableFolder) {
    const QDir beside(executableFolder);
    for (const QString& file : kShippedFiles)
        if (QFileInfo(beside.filePath(file)).isFile()) return executableFolder;
    // From /usr/bin this gives /usr/share/penwick; cleanPath folds the ".." in the text alone.
    const QString installed = QDir::cleanPath(beside.filePath(QStringLiteral("../share/penwick")));
    return QFileInfo(installed).isDir() ? installed : executableFolder;
}

// The QCoreApplication must exist with its names set, as the data folder and QSettings depend on
// them.
AppEnvironment AppEnvironment::FromApplication() {
    AppEnvironment env;
    const QString executableFolder = QCoreApplication::applicationDirPath();
    env.programFolder = FindProgramFolder(executableFolder);
    env.programFile = QCoreApplication::applicationFilePath();
    const QString dataLocation = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (env.programFolder != executableFolder) {
        // The installation's folder belongs to the system; what Penwick makes goes to the user's folder.
        env.userFolder = dataLocation;
        QDir().mkpath(env.userFolder);
    }
    const QSettings settings;
    env.developmentHost = settings.value(QStringLiteral("DevelopmentHost")).toString();
    env.phpManualSite = settings.value(QStringLiteral("PhpManualSite"), DefaultPhpManualSite()).toString();
    // The default fills in only for an absent key: a stored empty command stays empty.
    env.phpLintCommand = settings.value(QStringLiteral("PhpLintCommand"), DefaultPhpLintCommand()).toString();
    env.settings = AppSettings();
    // Under the data folder even when userFolder is empty.
    env.journalFolder = dataLocation + QStringLiteral("/journal");
    return env;
}
