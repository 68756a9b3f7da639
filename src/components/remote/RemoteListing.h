#pragma once
// What libcurl reads from an FTP listing, as the entries Penwick shows; where a link's target lies; and the
// order users see.
#include "components/remote/RemoteSession.h"

#include <cstdint>
#include <curl/curl.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct RemoteListedEntry {
    RemoteEntry entry;
    int permissions = -1;
    bool isLink = false;
};

// The folder a link's target lies in and its name there: "releases/index.php" in "/htdocs/" is
// "index.php" in "/htdocs/releases/".
struct LinkTargetPlace {
    std::string folder;  // ends with "/"; empty when the place is not known from the link alone
    std::string name;    // empty when the target is a folder by its form ("..", "releases/")
};

// A folder's listing by name, so that thousands of links are looked up in it at little cost each. It
// points into the listing, which must outlive it.
using ListingIndex = std::unordered_map<std::string_view, const RemoteListedEntry*>;

namespace RemoteListing {
// One entry of an FTP listing as libcurl parsed it; its time is read from the listing's own text.
RemoteListedEntry FromCurl(const curl_fileinfo& file, int64_t now);
// "Jan  1 12:00" (within the last year) or "Jan  1  2020", read as UTC; -1 when unreadable.
int64_t Time(std::string_view text, int64_t now);
// Where the target of a link in folder (ending with "/") lies. Absolute targets are paths on the server's
// disk, which an FTP login may see under other names: their place is not known.
LinkTargetPlace PlaceOf(const std::string& folder, const std::string& target);
ListingIndex IndexOf(const std::vector<RemoteListedEntry>& listing);
// Takes what the link points to from the listing of the target's folder: a folder, a file and its size, or
// nothing (a link to nothing). A target that is itself a link stays unknown.
void Resolve(RemoteEntry& link, const std::string& name, const ListingIndex& targetFolder);
// Folders first, then by name ignoring case.
void Sort(std::vector<RemoteEntry>& entries);
}  // namespace RemoteListing
