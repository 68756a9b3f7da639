#include "components/text/TextSpan.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

bool SameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

size_t FindIgnoringCase(std::string_view text, std::string_view delimiter) {
    if (delimiter.empty()) return std::string_view::npos;
    auto found = std::search(text.begin(), text.end(), delimiter.begin(), delimiter.end(), SameLetter);
    return found == text.end() ? std::string_view::npos : found - text.begin();
}

} // namespace

bool TextSpan::Load(const std::string& text) {
    mText = text;
    mStart = 0;
    mEnd = mText.size();
    return true;
}

void TextSpan::StartAt(long p) {
    if (p <= 1) return;
    mStart = std::min(mStart + static_cast<size_t>(p - 1), mEnd);
}

void TextSpan::EndAt(long p) {
    size_t length = p <= 1 ? 0 : static_cast<size_t>(p - 1);
    mEnd = std::min(mEnd, mStart + length);
}

bool TextSpan::SplitAt(const std::string& delimiter, TextSpan& before, TextSpan& after) const {
    // before or after may be this span, so the window is copied first.
    std::string window = Text();
    size_t found = FindIgnoringCase(window, delimiter);
    if (found == std::string::npos) {
        before.Load(window);
        after.Load({});
        return false;
    }
    before.Load(window.substr(0, found));
    after.Load(window.substr(found + delimiter.size()));
    return true;
}

void TextSpan::Tidy() {
    auto begin = mText.begin() + mStart;
    std::replace_if(
        begin, begin + (mEnd - mStart), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
}

void TextSpan::Squeeze() {
    std::string window = Text();
    auto last =
        std::unique(window.begin(), window.end(), [](char a, char b) { return a == ' ' && b == ' '; });
    window.erase(last, window.end());
    Load(window);
}
