#pragma once
// The digests that name keys and certificates to users and to libcurl, on OpenSSL.
#include <string>
#include <string_view>

namespace RemoteDigest {
std::string Sha256(std::string_view bytes);
std::string HmacSha1(std::string_view key, std::string_view bytes);
std::string Base64(std::string_view bytes, bool padded = true);
// Empty when text is not base64.
std::string FromBase64(std::string_view text);
}  // namespace RemoteDigest
