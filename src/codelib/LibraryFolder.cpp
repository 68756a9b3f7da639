/*
 * Settles where the library's tables live and does the path and disk work around that. ForProgram
 * fills in the candidate folders for the platform, Choose picks one by the program folder's path
 * and by what is on disk, and TableFile builds a file path inside a folder. Nothing is remembered
 * between calls, so each one sees the disk as it is then.
 */
#include "codelib/LibraryFolder.h"

#include "components/base/Failure.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>

LibraryPlaces LibraryPlaces::ForProgram(const QString& programFolder, const QString& ownFolder,
                                        const QString& shippedFolder) {
#ifdef Q_OS_WIN
    return {programFolder, QStringLiteral("C:\\Program Files (x86)\\Kestrow\\Data"),
            QStringLiteral("C:\\Program Files\\Kestrow\\Data"), ownFolder, shippedFolder};
#else
    return {programFolder, QStringLiteral("/opt/kestrow/data"),
            QStringLiteral("/usr/local/share/kestrow/data"), ownFolder, shippedFolder};
#endif
}

QString LibraryFolder::Choose(const LibraryPlaces& places) {
    if (!places.programFolder.contains(QLatin1String("DataProcessing"), Qt::CaseSensitive))
        return places.OwnFolder();
    // The fallback is returned untested, so the answer can name a folder that does not exist.
    return FolderExists(places.sharedFolder) ? places.sharedFolder : places.fallbackFolder;
}

bool LibraryFolder::FolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool LibraryFolder::FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

void LibraryFolder::Create(const QString& path) {
    std::error_code error;
    // A folder that already exists sets no error and passes silently; a missing parent folder does
    // set one.
    std::filesystem::create_directory(std::filesystem::path(path.toStdString()), error);
    if (error)
        throw Failure("The data folder " + path.toStdString() + " could not be made: " + error.message());
}

QString LibraryFolder::TableFile(const QString& folder, const QString& table) {
    return folder + QLatin1Char('/') + table + QStringLiteral(".dat");
}
