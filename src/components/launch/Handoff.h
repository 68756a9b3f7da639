#pragma once
// The message in which a second Penwick hands its files to the running one: a header line naming the
// format's version and the length of what follows, then each target's text ended by a NUL byte. The
// running Penwick takes it as input from outside: its size is bounded, and every target is read again by
// CommandLine, local paths only when whole.
#include "components/launch/LaunchTarget.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Handoff {

constexpr int kVersion = 1;
constexpr size_t kMaxHeader = 64;
constexpr size_t kMaxBody = 1 << 20;

std::string Encode(const std::vector<LaunchTarget>& targets);

// How many bytes the whole message has, once its header line is in; 0 while it is not, or when the header
// is not one of ours (why says so then).
size_t MessageSize(const std::string& received, std::string& why);

// The targets of a whole message; false, with why, when it is not a message this version reads.
bool Decode(const std::string& message, std::vector<LaunchTarget>& targets, std::string& why);

}  // namespace Handoff
