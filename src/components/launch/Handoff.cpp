/*
 * Packs a list of targets into one message and unpacks it again. A header line holds a magic word,
 * the version and the body's length; the body is each target's text ended by a zero byte.
 * MessageSize works on a partly received message, and Decode wants exactly the size it gives, then
 * puts each text through the command line's own parser.
 */
#include "components/launch/Handoff.h"

#include "components/launch/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace {
const std::string kMagic = "PENWICK-OPEN";
}

namespace Handoff {

std::string Encode(const std::vector<LaunchTarget>& targets) {
    std::string body;
    for (const LaunchTarget& target : targets)
        body += target.Text() + '\0';
    return kMagic + " " + std::to_string(kVersion) + " " + std::to_string(body.size()) + "\n" + body;
}

// Zero with why still empty means the header is not complete yet; zero with why set means refusal.
// Since why is not cleared here, it must come in empty.
size_t MessageSize(const std::string& received, std::string& why) {
    const size_t end = received.find('\n');
    if (end == std::string::npos) {
        if (received.size() > kMaxHeader) why = "the message has no header.";
        return 0;
    }
    const std::string header = received.substr(0, end);
    const std::string expected = kMagic + " " + std::to_string(kVersion) + " ";
    const std::string length = header.substr(std::min(header.size(), expected.size()));
    // At most nine digits, so std::stoul below cannot overflow and throw.
    if (end > kMaxHeader || header.compare(0, expected.size(), expected) != 0 || length.empty() ||
        length.size() > 9 ||
        !std::all_of(length.begin(), length.end(), [](unsigned char c) { return std::isdigit(c); })) {
        why = "the message is not one this Penwick reads.";
        return 0;
    }
    const size_t body = std::stoul(length);
    if (body > kMaxBody) {
        why = "the message is too long.";
        return 0;
    }
    return end + 1 + body;
}

bool Decode(const std::string& message, std::vector<LaunchTarget>& targets, std::string& why) {
    why.clear();
    const size_t size = MessageSize(message, why);
    if (size == 0) {
        if (why.empty()) why = "the message ended early.";
        return false;
    }
    if (message.size() != size) {
        why = message.size() < size ? "the message ended early." : "the message is longer than it says.";
        return false;
    }
    const std::string body = message.substr(message.find('\n') + 1);
    // With a zero byte at the very end, the search in the loop below finds one for each entry.
    if (!body.empty() && body.back() != '\0') {
        why = "the message's last file is not ended.";
        return false;
    }
    std::vector<LaunchTarget> read;
    for (size_t start = 0; start < body.size();) {
        const size_t end = body.find('\0', start);
        LaunchTarget target;
        // No working folder: the sender made every path whole.
        if (!CommandLine::ParseTarget(body.substr(start, end - start), "", target, why)) return false;
        read.push_back(target);
        start = end + 1;
    }
    // Replaced only once every entry has parsed.
    targets = std::move(read);
    return true;
}

}  // namespace Handoff
