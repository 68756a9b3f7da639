#include "app/AppEnvironment.h"

#include <QCoreApplication>
#include <QSettings>

AppEnvironment AppEnvironment::FromApplication() {
    AppEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath();
    env.programFile = QCoreApplication::applicationFilePath();
    const QSettings settings;
    env.developmentHost = settings.value(QStringLiteral("DevelopmentHost")).toString();
    env.phpManualSite = settings.value(QStringLiteral("PhpManualSite"), DefaultPhpManualSite()).toString();
    return env;
}
