#include "components/launch/LaunchTarget.h"

#include <cctype>

namespace {
// Every byte of a user name that could be read as part of the URL around it is escaped, ':' above all:
// read back, it would look like a password.
std::string EncodeUser(const std::string& user) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : user) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

std::string LaunchTarget::Text() const {
    if (!remote) return localPath;
    ServerAddress where = server;
    where.user.clear();
    std::string text = where.Display();
    text.insert(where.SchemeName().size() + 3, EncodeUser(server.user) + "@");
    return text + ServerAddress::PercentEncodePath(serverPath);
}

bool LaunchTarget::operator==(const LaunchTarget& other) const {
    if (remote != other.remote) return false;
    if (!remote) return localPath == other.localPath;
    return server.Key() == other.server.Key() && server.port == other.server.port &&
           serverPath == other.serverPath;
}
