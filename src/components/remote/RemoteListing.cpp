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
    return AllDigits(text) && text.size() <= digits ? std::stoi(text) : -1;
}

int64_t Utc(int year, int month, int day, int hour, int minute) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    return static_cast<int64_t>(timegm(&when));
}

// Steps over count whitespace-separated fields from position; answers where the last one ends.
bool SkipFields(const std::string& line, int count, std::vector<std::string>& fields, size_t& position) {
    for (int i = 0; i < count; ++i) {
        size_t start = line.find_first_not_of(' ', position);
        if (start == std::string::npos) return false;
        size_t end = line.find(' ', start);
        if (end == std::string::npos) return false;
        fields.push_back(line.substr(start, end - start));
        position = end;
    }
    return true;
}

}  // namespace

namespace RemoteListing {

int Permissions(std::string_view mode) {
    if (mode.size() < 10 || std::string_view("-dlbcps").find(mode[0]) == std::string_view::npos) return -1;
    int permissions = 0;
    const char* letters = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) {
        char c = mode[1 + i];
        bool execute = letters[i] == 'x';
        if (c == letters[i] || (execute && (c == 's' || c == 't')))
            permissions |= 1 << (8 - i);
        else if (c != '-' && !(execute && (c == 'S' || c == 'T')))
            return -1;
    }
    if (mode[3] == 's' || mode[3] == 'S') permissions |= 04000;
    if (mode[6] == 's' || mode[6] == 'S') permissions |= 02000;
    if (mode[9] == 't' || mode[9] == 'T') permissions |= 01000;
    return permissions;
}

int64_t Time(std::string_view text, int64_t now) {
    std::istringstream fields{std::string(text)};
    std::string month, day, rest;
    fields >> month >> day >> rest;
    int monthIndex = MonthIndex(month), dayNumber = Number(day, 2);
    if (monthIndex < 0 || dayNumber < 1) return -1;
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
    return thisYear > now + 86400 ? Utc(today.tm_year + 1899, monthIndex, dayNumber, hour, minute) : thisYear;
}

bool ParseLine(const std::string& line, int64_t now, RemoteListedEntry& listed) {
    std::vector<std::string> fields;
    size_t position = 0;
    if (!SkipFields(line, 8, fields, position) || position + 1 >= line.size()) return false;
    listed.permissions = Permissions(fields[0]);
    if (listed.permissions < 0 || !AllDigits(fields[4])) return false;
    // One space separates the date from the name; any further spaces belong to the name.
    std::string name = line.substr(position + 1);
    listed.isLink = fields[0][0] == 'l';
    if (listed.isLink) {
        size_t arrow = name.find(" -> ");
        if (arrow != std::string::npos) {
            listed.entry.linkTarget = name.substr(arrow + 4);
            name.erase(arrow);
        }
        if (name.empty()) return false;
    }
    listed.entry.name = name;
    listed.entry.isFolder = fields[0][0] == 'd';
    listed.entry.isLink = listed.isLink;
    listed.entry.size = std::strtoull(fields[4].c_str(), nullptr, 10);
    listed.entry.modified = Time(fields[5] + " " + fields[6] + " " + fields[7], now);
    return true;
}

void Sort(std::vector<RemoteEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const RemoteEntry& a, const RemoteEntry& b) {
        if (a.isFolder != b.isFolder) return a.isFolder;
        const int folded = CompareIgnoringCase(a.name, b.name);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
}

}  // namespace RemoteListing
