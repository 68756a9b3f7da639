#include "app/AppEnvironment.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

AppEnvironment AppEnvironment::FromApplication() {
    AppEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath();
    env.programFile = QCoreApplication::applicationFilePath();
    const QSettings settings;
    env.developmentHost = settings.value(QStringLiteral("DevelopmentHost")).toString();
    env.phpManualSite = settings.value(QStringLiteral("PhpManualSite"), DefaultPhpManualSite()).toString();
    env.phpLintCommand = settings.value(QStringLiteral("PhpLintCommand"), DefaultPhpLintCommand()).toString();
    env.settings = AppSettings();
    env.journalFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal");
    return env;
}
