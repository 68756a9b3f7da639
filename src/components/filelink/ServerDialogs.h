#pragma once
// The questions a file link asks the user about servers: where to connect, and which server file to open
// or write. QtServerDialogs shows real dialogs; tests hand in scripted answers.
#include "components/remote/RemoteSession.h"
#include "components/remote/ServerAddress.h"

#include <optional>
#include <string>
#include <vector>

class QWidget;

struct ConnectAnswer {
    ServerAddress address;
    Credentials credentials;
    bool rememberPassword = false;
};

struct BrowseRequest {
    bool save = false;
    std::string filter;              // "HTML Files|*.htm;*.html|All Files|*.*"
    int filterIndex = 1;             // counts from 1
    std::string folder;              // the folder to start in, ending with '/'
    std::string offeredName;         // save: the name in the name field
    bool offerThisComputer = false;  // save: a way to "Save on this computer..." instead
};

// The browser's answer: a server path, or nothing (Cancel), or the user's wish to save on this computer.
struct BrowseAnswer {
    std::string path;
    bool thisComputer = false;
};

class ServerDialogs {
public:
    virtual ~ServerDialogs() = default;
    // The connection dialog; nothing when the user cancelled. last is the link's previous server, if any.
    virtual std::optional<ConnectAnswer> AskConnection(QWidget* owner,
                                                       const std::optional<ServerAddress>& last) = 0;
    // The server file browser over session; the chosen server path, empty when the user cancelled.
    virtual BrowseAnswer Browse(QWidget* owner, RemoteSession& session, const BrowseRequest& request) = 0;
};
