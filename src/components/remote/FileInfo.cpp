/*
 * Derives all the texts about a file from one path. SetFullPath lets ServerAddress::Parse decide
 * whether the path is a server's and passes such a path to SetServerFile; both setters write every
 * field, so an object can be reused without traces of its former file.
 */
#include "components/remote/FileInfo.h"

std::string FileInfo::NameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileInfo::ExtensionOf(const std::string& name) {
    // The last dot counts: "a.tar.gz" gives ".gz", and ".htaccess" is all extension.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

void FileInfo::SetFullPath(const std::string& path) {
    ServerAddress server;
    std::string serverPath;
    if (ServerAddress::Parse(path, server, serverPath)) {
        SetServerFile(server, serverPath);
        return;
    }
    mRemote = false;
    mServer = {};
    mFullPath = path;
    mRemotePath.clear();
    mFilePath = path;
    mFileName = NameOf(path);
    mExtension = ExtensionOf(mFileName);
    // The name is the path's tail: "/srv/a.php" less 5 characters leaves "/srv/". A bare name
    // leaves an empty folder.
    mFolderPath = path.substr(0, path.size() - mFileName.size());
    mServerFolder = mFolderPath;
}

void FileInfo::SetServerFile(const ServerAddress& address, const std::string& serverPath) {
    mRemote = true;
    mServer = address;
    mFileName = NameOf(serverPath);
    mExtension = ExtensionOf(mFileName);
    mServerFolder = serverPath.substr(0, serverPath.size() - mFileName.size());
    if (mServerFolder.empty()) mServerFolder.assign(1, '/');  // not = "/": gcc 12 warns of a false overlap
    const std::string server = address.Display();
    mFullPath = server + mServerFolder + mFileName;
    mRemotePath = mFullPath;
    mFilePath = mFullPath;
    mFolderPath = server + mServerFolder;
}
