#include "app/AppEnvironment.h"

#include <QCoreApplication>
#include <QSettings>

AppEnvironment AppEnvironment::FromApplication() {
    AppEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath();
    env.programFile = QCoreApplication::applicationFilePath();
    env.developmentHost = QSettings().value(QStringLiteral("DevelopmentHost")).toString();
    return env;
}
