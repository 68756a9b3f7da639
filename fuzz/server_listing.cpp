// A folder listing as a server sends it. The reader takes what it can and refuses the rest; an entry it
// takes has a name of one line, and a mode of at most twelve bits.
#include "FuzzExpect.h"
#include "components/remote/RemoteListing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int64_t now = 1765800000;  // December 2025: "Jan  1 12:00" then means January 2025
    std::vector<RemoteEntry> entries;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        RemoteListedEntry listed;
        if (!RemoteListing::ParseLine(text.substr(start, end - start), now, listed)) continue;
        Expect(!listed.entry.name.empty(), "an entry without a name");
        Expect(listed.entry.name.find('\n') == std::string::npos, "a name holds a line break");
        Expect(listed.permissions >= 0 && listed.permissions <= 07777, "a mode beyond twelve bits");
        entries.push_back(listed.entry);
    }
    RemoteListing::Sort(entries);
    return 0;
}
