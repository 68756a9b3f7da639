#pragma once
// A text with a movable window on it. Positions count from 1, in bytes of the UTF-8 text, and may be as
// large as the text. The parts of a split share the text of the span they came from instead of copying
// it, so that cutting a gigabyte of log lines copies none of them.
#include <memory>
#include <string>
#include <string_view>

class TextSpan {
public:
    bool Load(std::string text);  // the window becomes the whole text
    // The window becomes the whole of text, which is not copied: text must outlive this span and every
    // span split from it.
    void Borrow(std::string_view text);
    std::string Text() const { return std::string(View()); }
    std::string_view View() const { return mWhole.substr(mStart, mEnd - mStart); }
    void SetText(std::string text) { Load(std::move(text)); }
    // The window begins at character p of the current window text.
    void StartAt(long p);
    // The window ends just before character p of the current window text.
    void EndAt(long p);
    // Splits the window at the first occurrence of the delimiter, found regardless of letter case.
    // Answers false, and leaves before = whole window and after empty, when the delimiter is absent.
    bool SplitAt(std::string_view delimiter, TextSpan& before, TextSpan& after) const;
    // The same at the last occurrence.
    bool SplitAtLast(std::string_view delimiter, TextSpan& before, TextSpan& after) const;
    // Line breaks and tabs become blanks.
    void Tidy();
    // Runs of blanks become one blank.
    void Squeeze();

private:
    bool SplitAround(size_t found, size_t length, TextSpan& before, TextSpan& after) const;
    // This span shows the bytes [start, end) of source's whole text.
    void ShowPartOf(const TextSpan& source, size_t start, size_t end);

    std::shared_ptr<const std::string> mOwned;  // none while the text is borrowed
    std::string_view mWhole;
    size_t mStart = 0;
    size_t mEnd = 0;
};
