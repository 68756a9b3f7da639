#pragma once
// Where the Code Library keeps its table files, and the existence tests that its setup makes.
#include <QString>

struct LibraryPlaces {
    QString programFolder;  // the running program's folder
    // The fixed folders of an installation whose program folder names "DataProcessing": the shared one,
    // and the one used when the shared one is missing.
    QString sharedFolder;
    QString fallbackFolder;

    // The places of a program in programFolder, with this system's fixed folders.
    static LibraryPlaces ForProgram(const QString& programFolder);
};

class LibraryFolder {
public:
    // A program folder whose path contains "DataProcessing" (in exactly that case) uses the shared folder,
    // or the fallback folder when the shared one is missing; any other keeps its tables beside itself.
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
