#pragma once
// Finding and replacing in the text the editor shows, with the options of the Replace bar. Everything
// works on the editor's buffer in place, through its target search, so no copy of the whole text is made:
// Replace All over a 20 MB text with 100,000 matches stays a matter of a second or two.
//
// A search text without options is found by the sliced finders instead, off the window's thread with
// progress and Cancel for a large text, as Find does: the editor's own case-insensitive search folds every
// character it passes and holds the window for seconds on a large file.
#include "components/base/TransferProgress.h"
#include "components/text/SlicedSearch.h"

#include <QString>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

class Platform;
class QWidget;
class QsciScintilla;

struct SearchQuery {
    QString text;
    QString replacement;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;        // ECMAScript syntax; \1 in the replacement is the first group
    bool inSelection = false;  // Replace All only
};

struct SearchResult {
    enum class Outcome { Found, NotFound, BadPattern, Cancelled, ReadOnly };
    Outcome outcome = Outcome::NotFound;
    long start = -1;
    long end = -1;
    long replaced = 0;
};

class EditorSearch {
public:
    EditorSearch(QsciScintilla& editor, Platform& platform, QWidget* owner);

    // Selects the first match after the selection, wrapping round to the top, and shows it.
    SearchResult FindNext(const SearchQuery& query);
    // Replaces the selection when it is a match, then selects the next match.
    SearchResult Replace(const SearchQuery& query);
    // Replaces every match in the text, or in the selection when the query says so, as one undo step.
    SearchResult ReplaceAll(const SearchQuery& query);

    // The first occurrence of needle from from on, wrapping round, found by the sliced finders (a large
    // text off the window's thread): start and end, or -1 when there is none or the user cancelled it
    // (then cancelled is set).
    std::pair<long, long> FindSliced(const QString& needle, bool matchCase, long from, bool& cancelled);

private:
    using LongWork = std::function<void(const TransferProgress&)>;

    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    std::string_view Text() const;
    // Runs work at once for a few bytes, else off the window's thread with progress and Cancel.
    void Run(const QString& needle, size_t bytes, const LongWork& work);
    // The first most plain matches that start in [from, to), one after another (each may end past to);
    // none when the user cancelled.
    std::vector<TextMatch> FindPlain(const SearchQuery& query, long from, long to, size_t most,
                                     bool& cancelled);
    SearchResult FindPlainWrapping(const SearchQuery& query, long from);
    SearchResult FindRegex(const SearchQuery& query, long from);
    // The starts of at most most lines that start in [from, to) and hold a match of the regular
    // expression; none when the user cancelled.
    std::vector<size_t> MatchingLines(const SearchQuery& query, long from, long to, size_t most,
                                      bool& cancelled);
    void SetFlags(const SearchQuery& query) const;
    // Searches [start, end) of the text; answers the match's start (its end is the target's end), -1 for
    // none, -2 for a pattern the editor cannot read.
    long SearchIn(const QByteArray& pattern, long start, long end) const;
    SearchResult ReplaceAllRegex(const SearchQuery& query, long first, long end);
    SearchResult ReplaceAllPlain(const SearchQuery& query, long first, long last);
    bool SelectionIsMatch(const SearchQuery& query);
    long ReplaceTarget(const SearchQuery& query, const QByteArray& replacement) const;
    void Select(long start, long end) const;

    QsciScintilla& mEditor;
    Platform& mPlatform;
    QWidget* mOwner;
};
