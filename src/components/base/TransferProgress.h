#pragma once
// Long work (a transfer, a read or write of a large file, the index builder) tells how far it is through
// one of these; the caller answers false to stop it.
#include <cstdint>
#include <functional>

using TransferProgress = std::function<bool(uint64_t done, uint64_t total)>;
