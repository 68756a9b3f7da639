#pragma once
// One file Penwick is asked to open when it starts or by another Penwick: a local path (always whole,
// never relative to a working folder) or a file on a server.
#include "components/remote/ServerAddress.h"

#include <string>

struct LaunchTarget {
    bool remote = false;
    std::string localPath;   // a local or network path, when !remote
    ServerAddress server;    // when remote: protocol, host, port (0: the protocol's own) and user
    std::string serverPath;  // when remote: "/htdocs/index.php", decoded

    // The text that names the target again: the path, or the server's address followed by the path
    // (no password, percent-encoded as a URL).
    std::string Text() const;
    bool operator==(const LaunchTarget&) const;
};
