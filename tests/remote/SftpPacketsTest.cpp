// The SFTP replies read on Penwick's own channel: well-formed ones are read in full, and anything cut
// short or overlong is refused rather than read past its end.
#include "components/remote/SftpPackets.h"

#include <gtest/gtest.h>

namespace {

// Big-endian, as SFTP sends numbers: 256 * 1024 is 0x00040000 and becomes the bytes 00 04 00 00.
std::string Uint32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A length and then the bytes, with no terminator: "en" becomes 00 00 00 02 followed by the two
// letters.
std::string String(const std::string& text) {
    return Uint32(static_cast<uint32_t>(text.size())) + text;
}

// Type 2, protocol version 3, then extensions as pairs of name and data. There is no request id
// here, unlike in the status reply below.
const std::string kVersion = std::string(1, 2) + Uint32(3) + String("posix-rename@openssh.com") +
                             String("1") + String("fsync@openssh.com") + String("1");
const std::string kStatus = std::string(1, 101) + Uint32(7) + Uint32(4) + String("Failure") + String("en");

TEST(SftpPacketsTest, AVersionReplyTellsTheExtensions) {
    SftpPackets::Version version;
    ASSERT_TRUE(SftpPackets::ParseVersion(kVersion, version));
    EXPECT_EQ(version.version, 3u);
    EXPECT_TRUE(version.Offers("posix-rename@openssh.com"));
    EXPECT_TRUE(version.Offers("fsync@openssh.com"));
    EXPECT_FALSE(version.Offers("hardlink@openssh.com"));
    // Parsing into the same object again must drop the extensions of the earlier reply.
    ASSERT_TRUE(SftpPackets::ParseVersion(std::string(1, 2) + Uint32(3), version));
    EXPECT_TRUE(version.extensions.empty());
}

TEST(SftpPacketsTest, AStatusReplyTellsIdCodeAndMessage) {
    // The whole reply has 26 bytes. Cutting 4 ends it inside the language tag's length, and 9
    // bytes hold just type, id and code (1 + 4 + 4); all three are accepted.
    for (const std::string& body : {kStatus, kStatus.substr(0, kStatus.size() - 4), kStatus.substr(0, 9)}) {
        SftpPackets::Status status;
        ASSERT_TRUE(SftpPackets::ParseStatus(body, status));
        EXPECT_EQ(status.id, 7u);
        EXPECT_EQ(status.code, 4u);
    }
    SftpPackets::Status status;
    SftpPackets::ParseStatus(kStatus, status);
    EXPECT_EQ(status.message, "Failure");
}

TEST(SftpPacketsTest, MalformedRepliesAreRefused) {
    // The name claims almost 4 GB while a single byte follows.
    const std::string overlong = std::string(1, 2) + Uint32(3) + Uint32(0xfffffff0u) + "x";
    const std::vector<std::string> versions = {
        "",      std::string(1, 2), kVersion.substr(0, kVersion.size() - 1),
        kStatus, overlong,          std::string(1, 2) + Uint32(3) + String("name-without-data")};
    for (const std::string& body : versions) {
        SftpPackets::Version version;
        EXPECT_FALSE(SftpPackets::ParseVersion(body, version)) << body.size();
    }
    // Eight bytes cut the code short. The last reply announces a message of 100 bytes and has 5: a
    // message may be absent, but not overrun the reply.
    const std::vector<std::string> statuses = {"", kStatus.substr(0, 8), kVersion,
                                               std::string(1, 101) + Uint32(1) + Uint32(0) + Uint32(100) +
                                                   "short"};
    for (const std::string& body : statuses) {
        SftpPackets::Status status;
        EXPECT_FALSE(SftpPackets::ParseStatus(body, status)) << body.size();
    }
}

// A hostile server's length field would otherwise have Penwick wait for, and hold, up to 4 GB.
TEST(SftpPacketsTest, AReplyLengthOfNoneOrOver256KBIsRefused) {
    // The limit itself is accepted: 262144 passes and 262145 does not. The last head has three
    // bytes, too few for a length.
    const struct {
        std::string head;
        bool taken;
    } cases[] = {{Uint32(1), true},
                 {Uint32(256 * 1024), true},
                 {Uint32(256 * 1024 + 1), false},
                 {Uint32(0xffffffffu), false},
                 {Uint32(0), false},
                 {Uint32(9).substr(0, 3), false}};
    for (const auto& c : cases) {
        uint32_t length = 0;
        EXPECT_EQ(SftpPackets::ReadLength(c.head, length), c.taken) << c.head.size() << " " << length;
    }
}

TEST(SftpPacketsTest, RequestsAreFramedWithTheirLength) {
    std::string packet = SftpPackets::Extended(9, "posix-rename@openssh.com", {"/a", "/b"});
    uint32_t length = 0;
    ASSERT_TRUE(SftpPackets::ReadLength(packet, length));
    // The length does not count its own four bytes: 1 + 4 + 28 + 6 + 6 = 45 in a packet of 49.
    EXPECT_EQ(length, packet.size() - 4);
    EXPECT_EQ(packet.substr(4), std::string(1, static_cast<char>(200)) + Uint32(9) +
                                    String("posix-rename@openssh.com") + String("/a") + String("/b"));
    // Five bytes follow the length: the type and the version, with no request id.
    EXPECT_EQ(SftpPackets::Init(3), Uint32(5) + std::string(1, 1) + Uint32(3));
}

}  // namespace
