#pragma once
// The characters that no user or host name may hold, each named for failure messages. CR or LF alone is
// enough to slip a command of one's own into an FTP login; NUL cuts a name short; tab, the other C0
// characters and DEL have no place in a name either. Header only: the tests without servers use it too.
#include <string>
#include <vector>

struct ControlCharacter {
    const char* name;
    std::string text;
};

inline const std::vector<ControlCharacter>& ControlCharacters() {
    static const std::vector<ControlCharacter> characters = {
        {"CR LF", "\r\n"}, {"CR", "\r"},      {"LF", "\n"},    {"NUL", std::string(1, '\0')},
        {"tab", "\t"},     {"\\x01", "\x01"}, {"ESC", "\x1b"}, {"\\x1f", "\x1f"},
        {"DEL", "\x7f"},
    };
    return characters;
}

// A user name that, sent as it stands, makes an FTP server run a command after USER.
inline std::string InjectingUser(const ControlCharacter& c, const std::string& user = "anna") {
    return user + c.text + "SITE EXEC x";
}
