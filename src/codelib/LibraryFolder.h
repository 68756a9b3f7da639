#pragma once
// Where the Code Library keeps its table files, and the existence tests that its setup makes.
#include <QString>

struct LibraryPlaces {
    QString programFolder;  // the running program's folder
    // The fixed folders of an installation whose program folder names "DataProcessing": the shared one,
    // and the one used when the shared one is missing.
    QString sharedFolder;
    QString fallbackFolder;
    // Where any other program keeps its tables; empty: its own folder. An installed program's folder is
    // not writable, so its tables go to the user's data folder.
    QString ownFolder{};
    // Where the shipped ProcedureLib_Old.dat lies when it is not in the own folder; empty: nowhere else.
    QString shippedFolder{};

    // The folder of the tables of a program that is not a "DataProcessing" installation.
    QString OwnFolder() const { return ownFolder.isEmpty() ? programFolder : ownFolder; }

    // The places of a program in programFolder, with this system's fixed folders.
    static LibraryPlaces ForProgram(const QString& programFolder, const QString& ownFolder = {},
                                    const QString& shippedFolder = {});
};

class LibraryFolder {
public:
    // A program folder whose path contains "DataProcessing" (in exactly that case) uses the shared folder,
    // or the fallback folder when the shared one is missing; any other keeps its tables in its own folder.
    static QString Choose(const LibraryPlaces& places);
    // Whether a folder is there; false for an empty path. A trailing separator makes no difference.
    static bool FolderExists(const QString& path);
    // Whether a plain file is there: a folder or a hidden file of that name does not count.
    static bool FileExists(const QString& path);
    // Makes the folder, one level; raises a Failure that says why it could not.
    static void Create(const QString& path);
    // The path of a table's file in a data folder.
    static QString TableFile(const QString& folder, const QString& table);
};
