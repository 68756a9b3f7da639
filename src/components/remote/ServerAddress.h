#pragma once
// Which server a link talks to, and how a path on it becomes a URL. No password lives here.
#include <string>

enum class Protocol { Ftp, Ftps, Sftp };

struct ServerAddress {
    Protocol protocol = Protocol::Ftp;
    std::string host;
    int port = 0;  // 0: the protocol's own (21, 21, 22)
    std::string user;
    std::string startFolder = "/";

    int EffectivePort() const;
    // "ftp", "ftps", "sftp": the scheme of URLs; FTPS is explicit TLS on an ftp:// URL, so this is
    // what users read, not what goes on the wire.
    std::string SchemeName() const;
    // "sftp://anna@example.org:2222" — the form shown to users and kept in full paths.
    std::string Display() const;
    // The URL of a server path ("/htdocs/a b.php"): every segment percent-encoded, a folder path keeps
    // its trailing slash. Raises a Failure for a path holding CR or LF.
    // Server paths are absolute: "/htdocs/a.php" is /htdocs/a.php as the server shows it after login (a
    // server that keeps the user in a home folder shows that folder as "/"). For FTP the first slash is
    // sent encoded, "ftp://host:21/%2Fhtdocs/a.php", because libcurl reads an FTP URL path from the login
    // folder otherwise; a path without a leading slash stays relative to the login folder. FTPS uses an
    // ftp:// URL too (explicit TLS); the user name never goes into the URL.
    std::string UrlFor(const std::string& path) const;
    // The key that identifies the server for credentials kept in memory: protocol, user, host and port.
    std::string Key() const;
    // Which of user and host holds a control character ("the user name", "the host name"), or "" when
    // neither does. A CR or LF there would end the FTP login command early and let what follows reach the
    // server as commands of its own; NUL, tab, the other C0 characters and DEL have no place in either.
    std::string FieldWithControlCharacter() const;
    // Raises a Failure naming that field: every connection checks its address this way before it logs in.
    void RefuseControlCharacters() const;
    static bool HoldsControlCharacter(const std::string& text);

    // Reads the Display() form followed by a path: "sftp://anna@example.org:2222/htdocs/index.php".
    // Answers false for anything else, and for a user or host holding a control character.
    static bool Parse(const std::string& fullPath, ServerAddress& address, std::string& path);
    static std::string PercentEncodePath(const std::string& path);
    // One part of a URL (a user name): every byte but the unreserved ones escaped, '/' and ':' too.
    static std::string PercentEncode(const std::string& text);
    static std::string PercentDecode(const std::string& text);
};
