// The SFTP replies Penwick reads on its own channel: the server's version with its extensions, and a
// status. A reader takes a well-formed reply and refuses the rest; what it takes fits in what was sent.
#include "FuzzExpect.h"
#include "components/remote/SftpPackets.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    SftpPackets::Version version;
    if (SftpPackets::ParseVersion(body, version)) {
        size_t held = 5;
        for (const auto& [name, value] : version.extensions)
            held += 8 + name.size() + value.size();
        Expect(held == size, "the extensions do not add up to the reply");
        version.Offers("posix-rename@openssh.com");
    }
    SftpPackets::Status status;
    if (SftpPackets::ParseStatus(body, status))
        Expect(status.message.empty() || status.message.size() + 13 <= size,
               "a status message longer than the reply");
    uint32_t length = 0;
    if (SftpPackets::ReadLength(body, length)) {
        Expect(size >= 4, "a length read from fewer than 4 bytes");
        Expect(length > 0 && length <= SftpPackets::kLongestReply,
               "a reply length of none or over 256 KB taken");
    }
    return 0;
}
