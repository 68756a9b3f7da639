#pragma once
// What the program takes from where it runs; injectable so tests run in temporary folders.
#include "components/filelink/AppSettings.h"

#include <QString>

#include <optional>

struct AppEnvironment {
    QString programFolder;    // where AppStyles.css and the index files live, without a trailing separator
    QString programFile;      // the running program's full path
    QString developmentHost;  // file name of the development host's program; empty: never inside one
    // Base address of the PHP documentation site, which the function index builder reads; the setting
    // "PhpManualSite" changes it (a mirror, a local copy of the manual).
    QString phpManualSite = DefaultPhpManualSite();
    // Where the journal of unsaved text lives (the platform's application-data folder, never beside the
    // user's files); empty: no journal, as in most tests.
    QString journalFolder;
    // The PHP syntax check run on a PHP tab's text after each save, its file's path added last; the
    // setting "PhpLintCommand" changes it, and empty turns the check off.
    QString phpLintCommand = DefaultPhpLintCommand();
    // Where the window keeps its size and place, the recent files and the last session's tabs; none: it
    // remembers nothing from one run to the next, as in most tests.
    std::optional<AppSettings> settings;

    static QString DefaultPhpManualSite() { return QStringLiteral("https://www.php.net"); }
    static QString DefaultPhpLintCommand() { return QStringLiteral("php -l"); }

    // From the running program and the user's settings.
    static AppEnvironment FromApplication();
};
