#pragma once
// A text with a movable window on it. Positions count from 1, in bytes of the UTF-8 text.
#include <string>

class TextSpan {
  public:
    bool Load(const std::string& text); // the window becomes the whole text
    std::string Text() const { return mText.substr(mStart, mEnd - mStart); }
    void SetText(const std::string& text) { Load(text); }
    // The window begins at character p of the current window text.
    void StartAt(long p);
    // The window ends just before character p of the current window text.
    void EndAt(long p);
    // Splits the window at the first occurrence of the delimiter, found regardless of letter case.
    // Answers false, and leaves before = whole window and after empty, when the delimiter is absent.
    bool SplitAt(const std::string& delimiter, TextSpan& before, TextSpan& after) const;
    // Line breaks and tabs become blanks.
    void Tidy();
    // Runs of blanks become one blank.
    void Squeeze();

  private:
    std::string mText;
    size_t mStart = 0;
    size_t mEnd = 0;
};
