// A file group as a user or another program wrote it. Every entry must be a path the group's server can
// be asked for: absolute, one line, without the blanks that surrounded it. Written back one entry a line,
// a group must name the same files again.
#include "FuzzExpect.h"
#include "components/text/TextBlock.h"
#include "documents/FileGroup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextBlock group;
    group.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> entries = FileGroup::Entries(group, "/site/");
    std::string written;
    for (const std::string& path : entries) {
        Expect(!path.empty() && path.front() == '/', "an entry is not an absolute path");
        Expect(path.find_first_of("\r\n") == std::string::npos, "an entry holds a line break");
        Expect(path.back() != ' ' && path.back() != '\t', "an entry ends in a blank");
        written += path + "\n";
    }
    TextBlock again;
    again.SetText(written);
    Expect(FileGroup::Entries(again, "/elsewhere/") == entries, "a group written back names other files");
    return 0;
}
