#pragma once
// The few SFTP packets Penwick writes and reads itself, on a channel of its own: the version exchange,
// which tells the server's extensions, and extended requests answered by a status. Parsing takes whatever
// the server sends, so every length is checked against what is there; a malformed reply reads as false.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace SftpPackets {

constexpr unsigned char kInit = 1, kVersion = 2, kStatus = 101, kExtended = 200;
constexpr uint32_t kStatusOk = 0;

struct Version {
    uint32_t version = 0;
    std::vector<std::pair<std::string, std::string>> extensions;  // name, data
    bool Offers(std::string_view name) const;
};

struct Status {
    uint32_t id = 0;
    uint32_t code = 0;
    std::string message;
};

// A whole packet, its 32-bit length first.
std::string Init(uint32_t version);
std::string Extended(uint32_t id, std::string_view request, const std::vector<std::string_view>& arguments);

// The packet's body: what follows its length field (type byte first).
bool ParseVersion(std::string_view body, Version& version);
bool ParseStatus(std::string_view body, Status& status);

// No reply Penwick asks for comes anywhere near this; a longer one is a broken or hostile server's.
constexpr uint32_t kLongestReply = 256 * 1024;

// The length field at the start of a packet; false when fewer than 4 bytes are there, or when the length
// is 0 or over kLongestReply, so that no reply is read into memory beyond that.
bool ReadLength(std::string_view bytes, uint32_t& length);

}  // namespace SftpPackets
