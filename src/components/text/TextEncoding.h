#pragma once
// What a file's bytes were: its character set and byte-order mark. Detected with uchardet, converted
// with iconv. A file that no character set turns into text and back unchanged is read as ISO-8859-1,
// which maps every byte to one character and so keeps every byte.
#include <optional>
#include <string>
#include <string_view>

struct TextEncoding {
    std::string charset = "UTF-8";  // an iconv name
    bool bom = false;

    bool operator==(const TextEncoding&) const = default;

    // Detects the encoding of bytes and converts them to UTF-8 (without the BOM); well-formed UTF-8
    // is kept as it stands.
    static std::string Decode(std::string bytes, TextEncoding& detected);
    // Converts bytes known to be in this encoding to UTF-8, skipping the BOM when it has one; nothing
    // when they are not (a BOM missing, a byte the character set does not have). Well-formed UTF-8 is
    // kept as it stands, without a copy.
    std::optional<std::string> DecodeKnown(std::string bytes) const;
    // Converts UTF-8 text back into this encoding, BOM included.
    std::string Encode(const std::string& utf8) const;
};
