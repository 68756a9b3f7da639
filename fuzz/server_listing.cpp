// A folder listing as a server sends it, after libcurl's parser: each line of the input is one entry as
// libcurl hands it over ("type<TAB>name<TAB>link target<TAB>time<TAB>size<TAB>mode"; a missing field is
// one the parser did not find). Penwick turns each into an entry, places every link's target and takes
// what it points to from the listing, then sorts. An entry keeps a mode of at most twelve bits; a link is
// known only once its target is; a target's place is inside the listed folder's tree.
#include "FuzzExpect.h"
#include "components/remote/RemoteListing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

curlfiletype TypeOf(const std::string& field) {
    switch (field.empty() ? '?' : field[0]) {
    case 'd':
        return CURLFILETYPE_DIRECTORY;
    case '-':
        return CURLFILETYPE_FILE;
    case 'l':
        return CURLFILETYPE_SYMLINK;
    case 'p':
        return CURLFILETYPE_NAMEDPIPE;
    default:
        return CURLFILETYPE_UNKNOWN;
    }
}

// The entry libcurl would hand over for the line; its strings point into fields.
curl_fileinfo FileInfo(std::vector<std::string>& fields) {
    fields.resize(6);
    curl_fileinfo file{};
    file.filetype = TypeOf(fields[0]);
    file.filename = fields[1].data();
    if (!fields[2].empty()) file.strings.target = fields[2].data();
    if (!fields[3].empty()) file.strings.time = fields[3].data();
    if (!fields[4].empty()) {
        file.flags |= CURLFINFOFLAG_KNOWN_SIZE;
        file.size = static_cast<curl_off_t>(std::strtoll(fields[4].c_str(), nullptr, 10));
    }
    if (!fields[5].empty()) {
        file.flags |= CURLFINFOFLAG_KNOWN_PERM;
        file.perm = static_cast<unsigned int>(std::strtoul(fields[5].c_str(), nullptr, 8));
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int64_t now = 1765800000;  // December 2025: "Jan  1 12:00" then means January 2025
    const std::string folder = "/site/";
    std::vector<RemoteListedEntry> listed;
    size_t start = 0;
    for (size_t end = 0; end != std::string::npos && start <= text.size(); start = end + 1) {
        end = text.find('\n', start);
        std::vector<std::string> fields =
            Fields(text.substr(start, end == std::string::npos ? end : end - start));
        const curl_fileinfo file = FileInfo(fields);
        RemoteListedEntry entry = RemoteListing::FromCurl(file, now);
        Expect(entry.permissions >= -1 && entry.permissions <= 07777, "a mode beyond twelve bits");
        Expect(entry.entry.isLink == (file.filetype == CURLFILETYPE_SYMLINK), "a link that is none");
        Expect(entry.entry.targetKnown != entry.entry.isLink, "a link known before its target");
        listed.push_back(entry);
    }
    const ListingIndex index = RemoteListing::IndexOf(listed);
    std::vector<RemoteEntry> entries;
    for (const RemoteListedEntry& item : listed) {
        RemoteEntry entry = item.entry;
        if (entry.isLink) {
            const LinkTargetPlace place = RemoteListing::PlaceOf(folder, entry.linkTarget);
            Expect(place.folder.empty() ||
                       (place.folder.compare(0, folder.size(), folder) == 0 && place.folder.back() == '/'),
                   "a target placed outside the folder's tree");
            Expect(place.name.find('/') == std::string::npos, "a target's name holds a slash");
            if (!place.folder.empty()) RemoteListing::Resolve(entry, place.name, index);
            Expect(entry.targetKnown || (entry.size == 0 && !entry.isFolder), "an unknown link with a size");
        }
        entries.push_back(entry);
    }
    RemoteListing::Sort(entries);
    return 0;
}
