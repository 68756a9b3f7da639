/*
 * Turns the program's arguments into an action and a list of targets, or into one sentence saying
 * why it cannot. Parse goes from left to right, handles options itself and gives the rest to
 * ParseTarget, which looks for a URL scheme first and takes what has none as a path. Server and
 * file URLs have a parser each, and a refusal travels back through the why string. ParseTarget
 * also serves callers without a working folder, for whom a relative path is an error.
 */
#include "components/launch/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace {

// The character goes in as unsigned char because std::tolower is undefined for negative values,
// which the bytes of UTF-8 text can be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "sftp" of "sftp://...", when the argument is a URL at all: a scheme is a letter, then letters, digits,
// '+', '-' or '.', then "://". Anything else is a path, "notes:today.txt" too.
bool SchemeOf(const std::string& argument, std::string& scheme) {
    const auto colon = argument.find("://");
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(argument[0])))
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(argument[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    scheme = Lower(argument.substr(0, colon));
    return true;
}

// "/a//b/./c" becomes "/a/b/c"; ".." stays, for the folder before it may be a link.
std::string Tidy(const std::string& path) {
    // Each kept part gets a '/' in front, so a relative path would come out as an absolute one;
    // callers pass only whole paths.
    std::string out;
    size_t start = 0;
    // The bound includes path.size() so that a last part without a '/' after it is taken too; end
    // is then the size, and start goes one past it and ends the loop.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") out += "/" + part;
        start = end + 1;
    }
    // A trailing slash survives, so "/a/" stays "/a/", and a path with no parts left, such as
    // "/.", becomes "/".
    if (out.empty() || (!path.empty() && path.back() == '/')) out += "/";
    return out;
}

bool IsHostCharacter(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

// Looks at the characters only. A zone suffix fails, as in "fe80::1%eth0", because '%' is in
// neither set.
bool HostLooksRight(const std::string& host) {
    if (host.find(':') != std::string::npos)  // an IPv6 address, from between brackets
        return std::all_of(host.begin(), host.end(),
                           [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
    return std::all_of(host.begin(), host.end(), [](unsigned char c) { return IsHostCharacter(c); });
}

// The argument as it may be repeated in a message: a password in it is hidden.
std::string WithoutPassword(const std::string& argument, size_t colon, size_t at) {
    return argument.substr(0, colon + 1) + "***" + argument.substr(at);
}

bool ParseServerUrl(const std::string& argument, const std::string& scheme, LaunchTarget& target,
                    std::string& why) {
    // Skips the scheme and the three characters of "://"; for "sftp" the server part starts at 7.
    const size_t start = scheme.size() + 3;
    const size_t slash = argument.find('/', start);
    const std::string authority = argument.substr(start, slash == std::string::npos ? slash : slash - start);
    // The last '@' divides user from host, so "a@b@host" has the user "a@b".
    const size_t at = authority.rfind('@');
    const std::string userPart = at == std::string::npos ? std::string() : authority.substr(0, at);
    // Searched before decoding: a colon written as "%3A" belongs to the user name, while a bare
    // one marks a password, even an empty one as in "bob:@host".
    const size_t colon = userPart.find(':');
    if (colon != std::string::npos) {
        why = WithoutPassword(argument, start + colon, start + at) +
              ": a password on the command line is seen by other users of the machine; leave it out, and "
              "Penwick takes it from the keychain or asks for it.";
        return false;
    }
    const std::string user = ServerAddress::PercentDecode(userPart);
    if (user.empty()) {
        why = argument + ": the URL names no user; write it as " + scheme + "://user@host/path.";
        return false;
    }
    // Tested on the decoded name, since "%0A" turns into a line break only there.
    if (ServerAddress::HoldsControlCharacter(user)) {
        why = argument + ": the URL's user name holds a control character, such as a line break or a tab.";
        return false;
    }
    ServerAddress server;
    std::string unused;
    const std::string hostAndPort = at == std::string::npos ? authority : authority.substr(at + 1);
    // The address is parsed without the user, who is filled in below from the decoded name. The
    // parser's own reason is dropped for one that names the argument.
    if (!ServerAddress::Parse(scheme + "://" + hostAndPort, server, unused) || !HostLooksRight(server.host)) {
        why = argument + ": the URL's server is not a host name with an optional port from 1 to 65535.";
        return false;
    }
    const std::string path =
        slash == std::string::npos ? "/" : ServerAddress::PercentDecode(argument.substr(slash));
    if (path.back() == '/') {
        why = argument + ": the URL names a folder, not a file.";
        return false;
    }
    // The length of 3 is needed: without it the string would end before the '\0', and a "%00" in
    // the path would go unnoticed.
    if (path.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        why = argument + ": the URL's path holds a line break.";
        return false;
    }
    server.user = user;
    // Assigned only after the last check, so a refused server URL leaves the caller's target as it
    // was.
    target = LaunchTarget();
    target.remote = true;
    target.server = server;
    target.serverPath = path;
    return true;
}

bool ParseFileUrl(const std::string& argument, LaunchTarget& target, std::string& why) {
    const std::string rest = argument.substr(7);
    const size_t slash = rest.find('/');
    const std::string host = Lower(rest.substr(0, slash));
    if (slash == std::string::npos || (!host.empty() && host != "localhost")) {
        why = argument + ": a file:// URL names a file on this computer, file:///path.";
        return false;
    }
    target = LaunchTarget();
    target.localPath = ServerAddress::PercentDecode(rest.substr(slash));
    return true;
}

}  // namespace

bool CommandLine::ParseTarget(const std::string& argument, const std::string& workingFolder,
                              LaunchTarget& target, std::string& why) {
    if (argument.empty()) {
        why = "an empty argument names no file.";
        return false;
    }
    std::string scheme;
    if (SchemeOf(argument, scheme)) {
        if (scheme == "ftp" || scheme == "ftps" || scheme == "sftp")
            return ParseServerUrl(argument, scheme, target, why);
        if (scheme == "file") return ParseFileUrl(argument, target, why);
        why = argument + ": Penwick opens ftp://, ftps:// and sftp:// URLs and local files, not " + scheme +
              "://.";
        return false;
    }
    target = LaunchTarget();
    if (argument.front() == '/') {
        target.localPath = Tidy(argument);
    } else if (!workingFolder.empty()) {
        // With the folder "/tmp", "./notes.txt" becomes "/tmp/notes.txt".
        target.localPath = Tidy(workingFolder + "/" + argument);
    } else {
        why = argument + ": not a whole path.";
        return false;
    }
    return true;
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args, const std::string& workingFolder) {
    CommandLine line;
    // An error empties the target list, so one bad argument keeps the good ones before it from
    // being opened.
    const auto fail = [&](const std::string& why) {
        line.action = Action::Error;
        line.error = why;
        line.targets.clear();
        return line;
    };
    bool options = true;
    for (const std::string& argument : args) {
        // Only the first "--" is taken as a marker; a second one is a file of that name. A lone
        // "-" is a file as well, for the option test below wants more than one character.
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            // Help and version end the reading at once, so what follows them is not checked, but
            // an error before them wins: "--bogus --help" reports the unknown option.
            if (argument == "--help" || argument == "-h") {
                line.action = Action::Help;
                line.targets.clear();
                return line;
            }
            if (argument == "--version") {
                line.action = Action::Version;
                line.targets.clear();
                return line;
            }
            if (argument != "--new-window") return fail("unknown option " + argument + ".");
            line.newWindow = true;
        } else {
            LaunchTarget target;
            std::string why;
            if (!ParseTarget(argument, workingFolder, target, why)) return fail(why);
            line.targets.push_back(target);
        }
    }
    // With no arguments the action is still Open, with an empty target list.
    return line;
}

// Parse does not draw on this text, so a new option has to be added in both places.
std::string CommandLine::Usage() {
    return "Usage: penwick [--new-window] [FILE | URL]...\n"
           "Opens each file in a tab of its own, in order; the last one is shown. When a Penwick already\n"
           "runs on this desktop, that one opens them and comes to the front.\n"
           "\n"
           "  FILE            a file on this computer or the network; one that is not there yet is made\n"
           "                  when its tab is first saved\n"
           "  URL             ftp://user@host[:port]/path, ftps://... or sftp://...: a file on a server,\n"
           "                  connected with the saved site and the keychain, or after asking\n"
           "  --new-window    start another Penwick even when one is running\n"
           "  --help          show this help and exit\n"
           "  --version       show the version and exit\n"
           "  --              every argument after it is a file, also one starting with '-'\n"
           "\n"
           "A password never goes on the command line, where other users of the machine see it: Penwick\n"
           "takes it from the keychain or asks for it.\n";
}
