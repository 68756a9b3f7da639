/*
 * Turns FTP listing entries parsed by libcurl into the program's own, and works out what links
 * among them point to. FromCurl leaves a link's target open; PlaceOf then gives the folder to list
 * and the name to look for, IndexOf makes that folder's listing searchable, and Resolve fills in
 * the link from it. These steps share no state beyond what is passed in, and none of them contacts
 * the server.
 */
#include "components/remote/RemoteListing.h"

#include "components/text/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace {

const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                               "jul", "aug", "sep", "oct", "nov", "dec"};

int MonthIndex(const std::string& name) {
    const std::string month = AsciiLowered(name);
    for (int i = 0; i < 12; ++i)
        if (month == kMonths[i]) return i;
    return -1;
}

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The value of up to digits decimal digits; -1 for anything else.
int Number(const std::string& text, size_t digits) {
    // The length limit also keeps std::stoi from throwing on a number too large for an int.
    return AllDigits(text) && text.size() <= digits ? std::stoi(text) : -1;
}

// Month counts from 0, as MonthIndex returns it. timegm reads the fields as UTC, so the machine's
// own time zone has no effect.
int64_t Utc(int year, int month, int day, int hour, int minute) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    return static_cast<int64_t>(timegm(&when));
}

}  // namespace

namespace RemoteListing {

RemoteListedEntry FromCurl(const curl_fileinfo& file, int64_t now) {
    RemoteListedEntry listed;
    listed.entry.name = file.filename ? file.filename : "";
    listed.entry.isFolder = file.filetype == CURLFILETYPE_DIRECTORY;
    listed.isLink = listed.entry.isLink = file.filetype == CURLFILETYPE_SYMLINK;
    if (listed.isLink && file.strings.target) listed.entry.linkTarget = file.strings.target;
    // Until its target is looked at, a link's size is the length of the path it holds.
    listed.entry.targetKnown = !listed.isLink;
    if ((file.flags & CURLFINFOFLAG_KNOWN_SIZE) && !listed.isLink)
        listed.entry.size = static_cast<uint64_t>(file.size);
    // The mask keeps the nine access bits and the setuid, setgid and sticky bits. Without the
    // flag, permissions stay at -1.
    if (file.flags & CURLFINFOFLAG_KNOWN_PERM) listed.permissions = static_cast<int>(file.perm & 07777);
    if (file.strings.time) listed.entry.modified = Time(file.strings.time, now);
    return listed;
}

int64_t Time(std::string_view text, int64_t now) {
    std::istringstream fields{std::string(text)};
    std::string month, day, rest;
    fields >> month >> day >> rest;
    int monthIndex = MonthIndex(month), dayNumber = Number(day, 2);
    if (monthIndex < 0 || dayNumber < 1) return -1;
    // The third field is either a year or a clock time. "2020" gives midnight on that day; "12:00"
    // is not all digits, so Number returns -1 and the colon decides below.
    if (Number(rest, 4) >= 1970) return Utc(Number(rest, 4), monthIndex, dayNumber, 0, 0);
    size_t colon = rest.find(':');
    int hour = Number(rest.substr(0, colon), 2);
    int minute = colon == std::string::npos ? -1 : Number(rest.substr(colon + 1), 2);
    if (hour < 0 || minute < 0) return -1;
    // Without a year the time lies within the last half year or so: never in the future.
    std::tm today{};
    time_t nowTime = static_cast<time_t>(now);
    gmtime_r(&nowTime, &today);
    int64_t thisYear = Utc(today.tm_year + 1900, monthIndex, dayNumber, hour, minute);
    // A day's leeway allows for server clocks in zones ahead of UTC. If now is 10 January 2024,
    // "Dec 31 12:00" would fall in December 2024, so 2023 is used (tm_year 124 + 1899); "Jan 11
    // 00:00" stays in 2024.
    return thisYear > now + 86400 ? Utc(today.tm_year + 1899, monthIndex, dayNumber, hour, minute) : thisYear;
}

LinkTargetPlace PlaceOf(const std::string& folder, const std::string& target) {
    if (target.empty() || target.front() == '/') return {};
    std::string path = target;
    // Must be noted before the slashes are stripped, since it is the only sign that "releases/"
    // means a folder.
    const bool folderByForm = path.back() == '/';
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    LinkTargetPlace place;
    // For "../a.txt" in "/htdocs/" the folder becomes "/htdocs/../" and the name "a.txt"; the ".."
    // is left in the path, not worked out here.
    place.folder = folder + (slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    place.name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The whole target is the folder here: "releases/" in "/htdocs/" gives "/htdocs/releases/"
    // with an empty name, which Resolve takes as a folder without a lookup.
    if (folderByForm || place.name == "." || place.name == "..") {
        place.folder = folder + path + "/";
        place.name.clear();
    }
    return place;
}

// The keys are views of the names inside the listing, so it must not be changed or resized either
// while the index is in use.
ListingIndex IndexOf(const std::vector<RemoteListedEntry>& listing) {
    ListingIndex index;
    index.reserve(listing.size());
    for (const RemoteListedEntry& listed : listing)
        index.emplace(listed.entry.name, &listed);  // of two entries of one name, the first counts
    return index;
}

void Resolve(RemoteEntry& link, const std::string& name, const ListingIndex& targetFolder) {
    // These values describe a link to nothing, and they stand if the name is not found below.
    link.size = 0;
    link.isFolder = false;
    link.targetKnown = true;
    if (name.empty()) {
        link.isFolder = true;
        return;
    }
    const auto found = targetFolder.find(name);
    if (found == targetFolder.end()) return;
    const RemoteListedEntry& target = *found->second;
    if (target.isLink) {
        link.targetKnown = false;  // a link to a link: the server follows it when it is opened
        return;
    }
    // A folder's size is not taken over, so the link keeps the 0 set above.
    link.isFolder = target.entry.isFolder;
    if (!link.isFolder) link.size = target.entry.size;
}

void Sort(std::vector<RemoteEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const RemoteEntry& a, const RemoteEntry& b) {
        if (a.isFolder != b.isFolder) return a.isFolder;
        const int folded = CompareIgnoringCase(a.name, b.name);
        // Names that differ only in case, such as "Readme" and "README", are ordered by their
        // bytes, so their order does not depend on how the server listed them.
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
}

}  // namespace RemoteListing
