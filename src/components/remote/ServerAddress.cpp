/*
 * Turns a server address into text and back: the form users see, the URL handed to libcurl, and
 * the key under which credentials are held. Parse runs the scheme, user, host and port through the
 * helpers at the top and fills the caller's address once each part has passed. Display and UrlFor
 * go the other way with the matching escapes, so a user name that Display writes is read back by
 * Parse unchanged. A port of 0 stands for the protocol's default throughout, and EffectivePort
 * turns it into a real number.
 */
#include "components/remote/ServerAddress.h"

#include "components/base/Failure.h"

#include <algorithm>
#include <cctype>

namespace {

// The parameter is an unsigned char because isalnum is undefined for the negative values a plain
// char can hold.
bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string Encode(const std::string& text, bool keepSlash) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that a byte above 0x7F gives table positions from 0 to 15. The byte 0xC3 has
    // the halves 12 and 3 and comes out as "%C3".
    for (unsigned char c : text) {
        if (IsUnreserved(c) || (keepSlash && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Answers -1 for anything but a hex digit; 0 is a valid digit, so callers must test for >= 0.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An IPv6 address needs brackets in a URL so that its colons are not read as the port.
std::string HostForUrl(const std::string& host) {
    if (host.find(':') != std::string::npos && host.front() != '[') return "[" + host + "]";
    return host;
}

// '@' ends the user part only at its last occurrence, so user names that are mail addresses read back
// unchanged; '/' and '%' would cut the authority short or be mistaken for an escape.
std::string UserForDisplay(const std::string& user) {
    std::string out;
    for (char c : user) {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else
            out += c;
    }
    return out;
}

bool ParsePort(const std::string& text, int& port) {
    // Five digits at most keep std::stoi within int (99999 at worst); the range check below then
    // drops 65536 and up, and 0, which stands for "no port given".
    if (text.empty() || text.size() > 5) return false;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
    port = std::stoi(text);
    return port > 0 && port <= 65535;
}

// Reads "host", "host:port", "[v6]" and "[v6]:port", leaving port at 0 when the text names none. A
// colon with nothing after it is refused, because ParsePort takes no empty text.
bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    port = 0;
    std::string::size_type colon = text.rfind(':');
    if (!text.empty() && text.front() == '[') {
        // For "[::1]:2222" the bracket closes at 4, so the host is "::1" without brackets and the
        // port starts at 6. HostForUrl puts the brackets back.
        std::string::size_type close = text.find(']');
        if (close == std::string::npos) return false;
        host = text.substr(1, close - 1);
        if (close + 1 == text.size()) return !host.empty();
        if (text[close + 1] != ':') return false;
        return !host.empty() && ParsePort(text.substr(close + 2), port);
    }
    if (colon == std::string::npos) {
        host = text;
        return !host.empty();
    }
    host = text.substr(0, colon);
    return !host.empty() && ParsePort(text.substr(colon + 1), port);
}

bool ParseScheme(const std::string& fullPath, Protocol& protocol, std::string::size_type& rest) {
    const struct {
        const char* prefix;
        Protocol protocol;
    } schemes[] = {{"ftp://", Protocol::Ftp}, {"ftps://", Protocol::Ftps}, {"sftp://", Protocol::Sftp}};
    for (const auto& scheme : schemes) {
        std::string prefix = scheme.prefix;
        if (fullPath.compare(0, prefix.size(), prefix) == 0) {
            protocol = scheme.protocol;
            rest = prefix.size();
            return true;
        }
    }
    return false;
}

}  // namespace

int ServerAddress::EffectivePort() const {
    if (port != 0) return port;
    return protocol == Protocol::Sftp ? 22 : 21;
}

std::string ServerAddress::SchemeName() const {
    switch (protocol) {
    case Protocol::Ftp:
        return "ftp";
    case Protocol::Ftps:
        return "ftps";
    case Protocol::Sftp:
        return "sftp";
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return "ftp";
}

std::string ServerAddress::Display() const {
    std::string text = SchemeName() + "://";
    if (!user.empty()) text += UserForDisplay(user) + "@";
    text += HostForUrl(host);
    // A port equal to the default is left out, so an address with port 21 and one with port 0 look
    // the same over FTP.
    int defaultPort = protocol == Protocol::Sftp ? 22 : 21;
    if (port != 0 && port != defaultPort) text += ":" + std::to_string(port);
    return text;
}

std::string ServerAddress::UrlFor(const std::string& path) const {
    // Tested on the raw path, before the encoding below would turn a line break into "%0A".
    if (path.find_first_of("\r\n") != std::string::npos)
        throw Failure("Cannot use " + Display() + path + ": the name holds a line break.");
    // FTPS is explicit TLS: the URL is ftp:// and the session asks for TLS on both channels.
    std::string url = std::string(protocol == Protocol::Sftp ? "sftp" : "ftp") + "://" + HostForUrl(host) +
                      ":" + std::to_string(EffectivePort()) + "/";
    std::string rest = path;
    if (!rest.empty() && rest.front() == '/') {
        rest.erase(0, 1);
        // libcurl reads an FTP URL path relative to the login folder; an encoded first slash makes it
        // absolute. SFTP paths are absolute already.
        if (protocol != Protocol::Sftp) url += "%2F";
    }
    return url + PercentEncodePath(rest);
}

// Unlike Display, this writes the port in every case, so port 0 and the explicit default give one
// key and share their credentials.
std::string ServerAddress::Key() const {
    return SchemeName() + "://" + UserForDisplay(user) + "@" + HostForUrl(host) + ":" +
           std::to_string(EffectivePort());
}

bool ServerAddress::HoldsControlCharacter(const std::string& text) {
    // As unsigned values the bytes of UTF-8 letters are 0x80 and above and pass; as signed chars
    // they would be negative and count as below 0x20.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

std::string ServerAddress::FieldWithControlCharacter() const {
    if (HoldsControlCharacter(user)) return "the user name";
    if (HoldsControlCharacter(host)) return "the host name";
    return {};
}

void ServerAddress::RefuseControlCharacters() const {
    const std::string field = FieldWithControlCharacter();
    if (field.empty()) return;
    // The host is named only when it is fit to be shown.
    const std::string server = field == "the host name" ? "the server" : host;
    throw Failure("Cannot connect to " + server + ": " + field +
                  " holds a control character, such as a line break or a tab.");
}

// On false neither address nor path has been touched. On true address is replaced as a whole,
// startFolder included, which goes back to "/".
bool ServerAddress::Parse(const std::string& fullPath, ServerAddress& address, std::string& path) {
    ServerAddress parsed;
    std::string::size_type start = 0;
    if (!ParseScheme(fullPath, parsed.protocol, start)) return false;
    std::string::size_type slash = fullPath.find('/', start);
    std::string authority =
        fullPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // The last '@' divides user from host: "a@b@host" gives the user "a@b".
    std::string::size_type at = authority.rfind('@');
    if (at != std::string::npos) {
        parsed.user = PercentDecode(authority.substr(0, at));
        authority.erase(0, at + 1);
    }
    if (!ParseHostPort(authority, parsed.host, parsed.port)) return false;
    // Checked after decoding, so a line break written as "%0A" in the user part is caught too.
    if (!parsed.FieldWithControlCharacter().empty()) return false;
    address = parsed;
    // The path is taken as it stands, without decoding: a '%' in it is part of the file's name,
    // and UrlFor encodes it as "%25".
    path = slash == std::string::npos ? "/" : fullPath.substr(slash);
    return true;
}

std::string ServerAddress::PercentEncodePath(const std::string& path) {
    return Encode(path, true);
}

std::string ServerAddress::PercentEncode(const std::string& text) {
    return Encode(text, false);
}

std::string ServerAddress::PercentDecode(const std::string& text) {
    std::string out;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        // An incomplete or malformed escape, as in "100%" or "%4G", is kept literally instead of
        // failing.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skips the two digits just used, so each escape is decoded once: "%252F" gives "%2F",
            // not "/".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
