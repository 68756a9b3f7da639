/*
 * Wraps OpenSSL's one-shot digest and base64 calls so that callers pass and receive strings. The
 * digests come back as raw bytes, not text, and Base64 turns them into something printable.
 * FromBase64 reverses the padded form only, because it refuses a length that is not a multiple of
 * four.
 */
#include "components/remote/RemoteDigest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace RemoteDigest {

std::string Sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), length);
}

std::string HmacSha1(std::string_view key, std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest, &length);
    return std::string(reinterpret_cast<char*>(digest), length);
}

std::string Base64(std::string_view bytes, bool padded) {
    // The extra byte is for the NUL that EVP_EncodeBlock writes after the text: 20 bytes need 4 *
    // 7 + 1 = 29, and the resize below leaves 28.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(length);
    // OpenSSH prints fingerprints without the padding.
    if (!padded)
        while (!text.empty() && text.back() == '=')
            text.pop_back();
    return text;
}

std::string FromBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return {};
    std::string bytes(3 * text.size() / 4, '\0');
    int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0) return {};
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t padding = text.size() - text.find_last_not_of('=') - 1;
    // "QQ==" decodes to 3 bytes with a padding of 2, so 1 byte is kept.
    bytes.resize(length - padding);
    return bytes;
}

}  // namespace RemoteDigest
