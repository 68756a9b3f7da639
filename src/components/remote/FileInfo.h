#pragma once
// Describes one file, local or on a server. A new FileInfo names no file.
#include "components/remote/ServerAddress.h"

#include <string>

class FileInfo {
public:
    bool IsRemote() const { return mRemote; }
    const std::string& FullPath() const { return mFullPath; }
    // Names a file by its full path: a local or network path, or a server file in the form
    // "sftp://anna@example.org:2222/htdocs/index.php" (no password); the other texts follow from it.
    void SetFullPath(const std::string& path);
    // Names a file on a server by its path there ("/htdocs/index.php").
    void SetServerFile(const ServerAddress& address, const std::string& serverPath);
    // The server of a server file (meaningful only when IsRemote()).
    const ServerAddress& Server() const { return mServer; }
    const std::string& RemotePath() const { return mRemotePath; }
    const std::string& FilePath() const { return mFilePath; }
    const std::string& FileName() const { return mFileName; }
    const std::string& Extension() const { return mExtension; }    // with its dot; "" when none
    const std::string& FolderPath() const { return mFolderPath; }  // ends with a separator
    // The folder as the tab's own link addresses it: the server path ("/htdocs/") of a server file,
    // the folder of a local one.
    const std::string& ServerFolder() const { return mServerFolder; }
    bool NamesFile() const { return !mFileName.empty(); }

    // The name part of a path and its extension, as FileInfo cuts them.
    static std::string NameOf(const std::string& path);
    static std::string ExtensionOf(const std::string& name);

protected:
    bool mRemote = false;
    std::string mFullPath;
    std::string mRemotePath;
    std::string mFilePath;
    std::string mFileName;
    std::string mExtension;
    std::string mFolderPath;
    std::string mServerFolder;
    ServerAddress mServer;
};
