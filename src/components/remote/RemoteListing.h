#pragma once
// Reading folder listings as servers write them ("drwxr-xr-x 2 anna www 4096 Jan  1 12:00 name") and
// putting entries in the order users see.
#include "components/remote/RemoteSession.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RemoteListedEntry {
    RemoteEntry entry;
    int permissions = -1;
    bool isLink = false;
};

namespace RemoteListing {
// One line of a long listing: mode, links, owner, group, size, month, day, time or year, then the name,
// which may hold spaces (and for a link is followed by " -> target"). False for anything else.
bool ParseLine(const std::string& line, int64_t now, RemoteListedEntry& listed);
// "-rwxr-xr-x" as 0755, with set-id and sticky bits; -1 when it is not a mode.
int Permissions(std::string_view mode);
// "Jan  1 12:00" (within the last year) or "Jan  1  2020", read as UTC; -1 when unreadable.
int64_t Time(std::string_view text, int64_t now);
// Folders first, then by name ignoring case.
void Sort(std::vector<RemoteEntry>& entries);
}  // namespace RemoteListing
