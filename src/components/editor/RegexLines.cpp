#include "components/editor/RegexLines.h"

#include <algorithm>
#include <string>

namespace {
std::regex_constants::syntax_option_type Syntax(bool matchCase) {
    return matchCase ? std::regex::ECMAScript : std::regex::ECMAScript | std::regex::icase;
}

// Progress is told about once a megabyte: often enough for the progress window, rarely enough to cost
// nothing.
constexpr uint64_t kTellEvery = 1u << 20;
}  // namespace

RegexLines::RegexLines(const QString& pattern, bool matchCase, TransferProgress progress, uint64_t total)
    : mRegex(pattern.toStdWString(), Syntax(matchCase)), mProgress(std::move(progress)), mTotal(total) {}

std::vector<size_t> RegexLines::Find(std::string_view text, size_t from, size_t to, size_t most) {
    std::vector<size_t> starts;
    to = std::min(to, text.size() + 1);  // the empty line after a final line break is a line too
    for (size_t start = from; start < to && starts.size() < most && !mCancelled;) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (Matches(text.substr(start, end - start))) starts.push_back(start);
        // CR LF, LF and CR each end a line.
        size_t next = end + 1;
        if (end < text.size() && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        Advance(next - start);
        start = next;
    }
    return starts;
}

bool RegexLines::Matches(std::string_view line) {
    const std::wstring wide =
        QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toStdWString();
    return std::regex_search(wide, mRegex);
}

void RegexLines::Advance(size_t bytes) {
    mDone += bytes;
    mUntold += bytes;
    if (mUntold < kTellEvery || !mProgress) return;
    mUntold = 0;
    if (!mProgress(mDone, mTotal)) mCancelled = true;
}
