#include "components/session/SessionRecord.h"

#include <charconv>

namespace {
// A value stays on its line: a backslash, a line break or a carriage return in it is escaped.
std::string Escaped(const std::string& value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescaped(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// A number from 1 up; anything else leaves the default.
void ReadCount(std::string_view text, int64_t& into) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && value >= 1) into = value;
}

// Applies one key of a [tab] section. A key it does not know is passed over: a later Penwick may add some.
void ReadKey(SessionTab& tab, std::string_view key, std::string_view value) {
    if (key == "file" || key == "server-file") {
        tab.file.path = Unescaped(value);
        tab.file.onServer = key == "server-file";
    } else if (key == "site") {
        tab.file.site = Unescaped(value);
    } else if (key == "line") {
        ReadCount(value, tab.line);
    } else if (key == "column") {
        ReadCount(value, tab.column);
    } else if (key == "first-line") {
        ReadCount(value, tab.firstLine);
    } else if (key == "current") {
        tab.current = value == "1";
    }
}
}  // namespace

size_t SessionRecord::Current() const {
    for (size_t n = 0; n < tabs.size(); ++n)
        if (tabs[n].current) return n + 1;
    return 0;
}

std::string SessionRecord::ToText() const {
    std::string out = "# The tabs Penwick had open when it was last left with Exit.\n";
    for (const SessionTab& tab : tabs) {
        out += "\n[tab]\n";
        out += (tab.file.onServer ? "server-file=" : "file=") + Escaped(tab.file.path) + "\n";
        if (!tab.file.site.empty()) out += "site=" + Escaped(tab.file.site) + "\n";
        out += "line=" + std::to_string(tab.line) + "\n";
        out += "column=" + std::to_string(tab.column) + "\n";
        out += "first-line=" + std::to_string(tab.firstLine) + "\n";
        if (tab.current) out += "current=1\n";
    }
    return out;
}

SessionRecord SessionRecord::FromText(std::string_view text) {
    SessionRecord record;
    std::vector<SessionTab> read;
    bool inTab = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            inTab = line == "[tab]";
            if (inTab) read.emplace_back();
            continue;
        }
        const size_t equals = line.find('=');
        if (inTab && equals != std::string_view::npos)
            ReadKey(read.back(), line.substr(0, equals), line.substr(equals + 1));
    }
    // A tab whose file was lost to damage cannot be opened; the others still can.
    for (SessionTab& tab : read)
        if (!tab.file.path.empty()) record.tabs.push_back(std::move(tab));
    // Only one tab can be current: the first one marked.
    bool seen = false;
    for (SessionTab& tab : record.tabs) {
        tab.current = tab.current && !seen;
        seen = seen || tab.current;
    }
    return record;
}
