#pragma once
// CRC-32 (the polynomial of zip and PNG), enough to tell a record garbled on disk from a good one.
#include <cstdint>
#include <string_view>

uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);
