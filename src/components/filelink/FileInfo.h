#pragma once
// Describes one file, local or on a server. A new FileInfo names no file.
#include <string>

class FileInfo {
public:
    bool IsRemote() const { return mRemote; }
    const std::string& FullPath() const { return mFullPath; }
    // Names a local or network file by its path; the other texts follow from it.
    void SetFullPath(const std::string& path);
    const std::string& RemotePath() const { return mRemotePath; }
    const std::string& FilePath() const { return mFilePath; }
    const std::string& FileName() const { return mFileName; }
    const std::string& Extension() const { return mExtension; }    // with its dot; "" when none
    const std::string& FolderPath() const { return mFolderPath; }  // ends with a separator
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
};
