/*
 * Reads and rewrites a known_hosts file line by line, holding nothing in memory between calls but
 * the file's path. KeysFor and Remember both build the host's pattern with HostPattern and compare
 * it with each name of a line, plain or hashed, so a key that one stores is found by the other.
 * Remember takes the host out of the existing lines, appends one new line and writes the whole
 * text back.
 */
#include "components/remote/RemoteKnownHosts.h"

#include "components/base/Failure.h"
#include "components/remote/RemoteDigest.h"
#include "components/text/SafeFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

// Empty parts in the middle are kept but a trailing one is not: "a\n" split at line breaks gives
// just "a".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

// "|1|salt|hash": OpenSSH's hashed host names, HMAC-SHA1 of the name keyed by the salt.
bool HashedNameMatches(const std::string& name, const std::string& pattern) {
    std::vector<std::string> parts = Split(name, '|');
    // The leading "|" makes an empty first part, so a hashed name splits into four: "", "1", the
    // salt and the hash.
    if (parts.size() != 4 || parts[1] != "1") return false;
    std::string salt = RemoteDigest::FromBase64(parts[2]);
    return !salt.empty() && RemoteDigest::Base64(RemoteDigest::HmacSha1(salt, pattern)) == parts[3];
}

// A file that does not exist reads as empty text: KeysFor then finds no keys, and Remember starts
// a new file.
std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteReplacing(const std::string& file, const std::string& text) {
    const std::string problem = SafeFile::WritePrivate(file, text);
    if (!problem.empty()) throw Failure("Cannot write the known hosts file " + file + " (" + problem + ").");
}

}  // namespace

std::string RemoteKnownHosts::HostPattern(const std::string& host, int port) {
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

std::string RemoteKnownHosts::Fingerprint(std::string_view key) {
    return "SHA256:" + RemoteDigest::Base64(RemoteDigest::Sha256(key), false);
}

std::string RemoteKnownHosts::TypeName(std::string_view key) {
    // The blob is SSH wire format: a 32-bit big-endian length, then the type name.
    if (key.size() < 4) return {};
    // The cast through unsigned char keeps bytes from 0x80 up from being sign-extended and
    // spoiling the length.
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(key[i])); };
    uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    // The length comes from the key itself, so it is checked against what is there. Subtracting 4
    // from the size cannot wrap after the check above, while adding 4 to the length could in 32
    // bits.
    if (length == 0 || length > key.size() - 4) return {};
    return std::string(key.substr(4, length));
}

std::string RemoteKnownHosts::WithoutHost(const std::string& line, const std::string& pattern) const {
    // Comments and marker lines are passed through untouched.
    if (line.empty() || line[0] == '#' || line[0] == '@') return line;
    std::string::size_type space = line.find_first_of(" \t");
    if (space == std::string::npos) return line;
    std::string kept;
    for (const std::string& name : Split(line.substr(0, space), ',')) {
        if (name == pattern || HashedNameMatches(name, pattern)) continue;
        kept += (kept.empty() ? "" : ",") + name;
    }
    // Other names sharing the line keep their key: "a,b ssh-rsa ..." without "a" becomes "b
    // ssh-rsa ...". An empty result tells Remember to drop the line.
    return kept.empty() ? std::string() : kept + line.substr(space);
}

std::vector<std::string> RemoteKnownHosts::KeysFor(const std::string& host, int port) const {
    const std::string pattern = HostPattern(host, port);
    std::vector<std::string> keys;
    for (std::string line : Split(ReadAll(mFile), '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::string names, type, base64;
        // Markers (@cert-authority, @revoked) name no key of a host.
        if (!(fields >> names >> type >> base64) || names[0] == '#' || names[0] == '@') continue;
        bool named = false;
        for (const std::string& name : Split(names, ','))
            named = named || name == pattern || HashedNameMatches(name, pattern);
        std::string key = RemoteDigest::FromBase64(base64);
        // The type is read from the blob and must agree with the one written on the line. This
        // also discards text that did not decode, since an empty key has an empty type.
        if (named && TypeName(key) == type) keys.push_back(key);
    }
    return keys;
}

void RemoteKnownHosts::Remember(const std::string& host, int port, std::string_view key) const {
    std::string type = TypeName(key);
    if (type.empty()) throw Failure("The host key of " + host + " is not in a form Penwick can keep.");
    std::string pattern = HostPattern(host, port);
    std::string text;
    for (const std::string& line : Split(ReadAll(mFile), '\n')) {
        std::string kept = WithoutHost(line, pattern);
        // An empty result counts as a removed line only if the line had text before; lines that
        // were already blank stay.
        if (!kept.empty() || line.empty()) text += kept + "\n";
    }
    // Blank lines at the end are trimmed so that the new key follows the last entry directly.
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0)
        text.pop_back();
    if (text == "\n") text.clear();
    text += pattern + " " + type + " " + RemoteDigest::Base64(key) + "\n";
    WriteReplacing(mFile, text);
}
