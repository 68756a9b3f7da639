#pragma once
// Finding and replacing in the text the editor shows, with the options of the Replace bar. Nothing copies
// the whole text: the finders read the editor's buffer in place, and the editor replaces in place.
//
// A plain search text is found by the sliced finders, as Find does (the editor's own case-insensitive
// search folds every character it passes and holds the window for seconds on a large file). A regular
// expression is the editor's own, so that its replacements can take the groups of each match; a large
// text is first sifted for the lines that hold a match. Either walk over a large text runs off the
// window's thread, with progress and Cancel. Replace All then replaces from the last match to the first,
// as one undo step: 100,000 replacements in a 20 MB text take about a second.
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
    // The editor's regular search of [start, end): the match's start (its end is the target's end), or
    // -1 for none.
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
