#pragma once
// The most text a tab holds. The editor widget counts positions in 32-bit numbers: its lengths, its
// positions and the changes it reports are int, so a longer text would be shown and edited wrongly (its
// line index wraps past 2 GiB). Larger files are refused before they are read, and edits stop there.
#include "components/base/Failure.h"

#include <cstdint>
#include <string>

namespace TextSizeLimit {

constexpr uint64_t kLargest = 2147483647;  // bytes of UTF-8 text

// "/site/big.log is 2.5 GB (2,684,354,560 bytes). Penwick opens files of up to 2 GB (2,147,483,647
// bytes)." decoded: size is that of the text once read (an encoding that grows), not of the file.
std::string TooLarge(const std::string& name, uint64_t size, bool decoded = false);
// "Cannot open ftp://host/big.log: the server sent more than 2,147,483,647 bytes and had not finished.
// Penwick opens ...": a download stopped at limit, whatever size the server said the file has.
std::string SentTooMuch(const std::string& name, uint64_t limit);
// "2,147,483,647"
std::string Grouped(uint64_t number);

}  // namespace TextSizeLimit

// A file refused because its text is more than a tab holds; raised before it reaches the editor.
class TextTooLarge : public Failure {
public:
    using Failure::Failure;
};
