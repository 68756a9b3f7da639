#pragma once
// What the program takes from where it runs; injectable so tests run in temporary folders.
#include "components/filelink/AppSettings.h"

#include <QString>

#include <optional>

struct AppEnvironment {
    // Penwick's own folder, without a trailing separator: its shipped files (AppStyles.css,
    // ProcedureLib_Old.dat) and, unless userFolder is set, the files it makes (the PHP function index,
    // the Code Library's tables). Beside the program in a build folder, share/penwick when installed.
    QString programFolder;
    // Where an installed Penwick, whose own folder is not writable, makes its files and looks first for
    // AppStyles.css: the user's data folder. Empty for a program that keeps them beside itself.
    QString userFolder;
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

    // The folder in which Penwick makes its own files.
    QString WritableFolder() const { return userFolder.isEmpty() ? programFolder : userFolder; }
    // The style file in use: the user's own, else the shipped one (which may be missing too).
    QString StyleFile() const;
    // The folder of the running program (its file's, else programFolder).
    QString ExecutableFolder() const;

    // Penwick's own folder for a program in executableFolder: that folder when the shipped files lie
    // beside the program (a build folder), else ../share/penwick when there is one (an installation),
    // else the program's folder all the same.
    static QString FindProgramFolder(const QString& executableFolder);

    // From the running program and the user's settings.
    static AppEnvironment FromApplication();
};
