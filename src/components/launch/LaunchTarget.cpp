#include "components/launch/LaunchTarget.h"

std::string LaunchTarget::Text() const {
    if (!remote) return localPath;
    ServerAddress where = server;
    where.user.clear();
    std::string text = where.Display();
    // The user name escaped whole, ':' above all: read back, it would look like a password.
    text.insert(where.SchemeName().size() + 3, ServerAddress::PercentEncode(server.user) + "@");
    return text + ServerAddress::PercentEncodePath(serverPath);
}

bool LaunchTarget::operator==(const LaunchTarget& other) const {
    if (remote != other.remote) return false;
    if (!remote) return localPath == other.localPath;
    return server.Key() == other.server.Key() && server.port == other.server.port &&
           serverPath == other.serverPath;
}
