/*
 * Builds and parses SFTP packets as plain byte strings, with no input or output of its own.
 * Outgoing packets are gathered as a body and then framed with their length, so the length is
 * known before it is written. Incoming bodies go through a Reader that eats from the front, and
 * the first read that fails ends the parse with false. Integers are big-endian in both directions.
 */
#include "components/remote/SftpPackets.h"

#include <algorithm>

namespace {

// Highest byte first: 258 becomes 0, 0, 1, 2.
void PutUint32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

void PutString(std::string& out, std::string_view text) {
    PutUint32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

std::string Framed(const std::string& body) {
    std::string packet;
    PutUint32(packet, static_cast<uint32_t>(body.size()));
    return packet + body;
}

// Reads from the front of what is left; every read checks that the bytes are there.
class Reader {
public:
    explicit Reader(std::string_view bytes) : mBytes(bytes) {}
    bool Byte(unsigned char& value) {
        if (mBytes.empty()) return false;
        value = static_cast<unsigned char>(mBytes[0]);
        mBytes.remove_prefix(1);
        return true;
    }
    bool Uint32(uint32_t& value) {
        if (mBytes.size() < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(mBytes[i]);
        mBytes.remove_prefix(4);
        return true;
    }
    // The length is compared with what is left before anything is cut out. A failure here may
    // already have eaten the four length bytes, so the caller must stop reading.
    bool String(std::string& value) {
        uint32_t length = 0;
        if (!Uint32(length) || length > mBytes.size()) return false;
        value.assign(mBytes.substr(0, length));
        mBytes.remove_prefix(length);
        return true;
    }
    bool AtEnd() const { return mBytes.empty(); }

private:
    std::string_view mBytes;
};

}  // namespace

namespace SftpPackets {

bool Version::Offers(std::string_view name) const {
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const auto& pair) { return pair.first == name; });
}

// Init(3) gives nine bytes: 0 0 0 5, then type 1, then 0 0 0 3. The length does not count itself.
std::string Init(uint32_t version) {
    std::string body(1, static_cast<char>(kInit));
    PutUint32(body, version);
    return Framed(body);
}

std::string Extended(uint32_t id, std::string_view request, const std::vector<std::string_view>& arguments) {
    std::string body(1, static_cast<char>(kExtended));
    PutUint32(body, id);
    PutString(body, request);
    for (std::string_view argument : arguments)
        PutString(body, argument);
    return Framed(body);
}

// Extensions run to the end of the body, so a name without its data fails the parse. On false,
// version may be partly filled.
bool ParseVersion(std::string_view body, Version& version) {
    Reader reader(body);
    unsigned char type = 0;
    version = Version{};
    if (!reader.Byte(type) || type != kVersion || !reader.Uint32(version.version)) return false;
    while (!reader.AtEnd()) {
        std::string name, data;
        if (!reader.String(name) || !reader.String(data)) return false;
        version.extensions.emplace_back(std::move(name), std::move(data));
    }
    return true;
}

bool ParseStatus(std::string_view body, Status& status) {
    Reader reader(body);
    unsigned char type = 0;
    status = Status{};
    if (!reader.Byte(type) || type != kStatus || !reader.Uint32(status.id) || !reader.Uint32(status.code))
        return false;
    // Version 3 servers add a message and a language tag; both are optional for older ones.
    std::string language;
    if (!reader.AtEnd() && !reader.String(status.message)) return false;
    // The language tag is read but not used, so a damaged one does not spoil the status.
    if (!reader.AtEnd()) reader.String(language);
    return true;
}

// The limit itself passes: 0 4 0 0 reads as 262144 and is accepted, 0 4 0 1 is refused.
bool ReadLength(std::string_view bytes, uint32_t& length) {
    Reader reader(bytes);
    return reader.Uint32(length) && length > 0 && length <= kLongestReply;
}

}  // namespace SftpPackets
