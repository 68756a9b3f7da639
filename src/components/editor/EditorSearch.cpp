#include "components/editor/EditorSearch.h"

#include "components/editor/RegexLines.h"
#include "components/editor/UnicodeFinder.h"
#include "components/text/CaseBlindFinder.h"
#include "components/text/SlicedSearch.h"
#include "platform/Platform.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {
using Sci = QsciScintillaBase;

// Finds the search text byte for byte, a slice at a time with progress, as the case-blind finders do.
class ExactFinder {
public:
    ExactFinder(std::string needle, TransferProgress progress, uint64_t total)
        : mNeedle(std::move(needle)), mSlices(std::move(progress), total) {}

    TextMatch Find(std::string_view text, size_t from, size_t to) {
        return mSlices.Search(text, from, to, mNeedle.size(), [this](std::string_view window, size_t starts) {
            const size_t at = window.find(mNeedle);
            if (at == std::string_view::npos || at >= starts) return TextMatch{};
            return TextMatch{at, mNeedle.size()};
        });
    }
    bool Cancelled() const { return mSlices.Cancelled(); }

private:
    std::string mNeedle;
    SlicedSearch mSlices;
};

QByteArray PatternOf(const SearchQuery& query) {
    // The editor's regular expressions ignore the whole-word flag: word boundaries say it instead, and a
    // group that captures nothing keeps the pattern's own groups numbered as they were.
    if (query.regex && query.wholeWord) return "\\b(?:" + query.text.toUtf8() + ")\\b";
    return query.text.toUtf8();
}

// A byte of a word: a letter, a digit, "_", or any part of a character outside ASCII.
bool IsWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || byte == '_' || (byte >= '0' && byte <= '9') ||
           ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
}

// A match is a whole word when no word goes on across either of its ends. Read from the text alone, so
// it can be asked off the window's thread.
bool IsWholeWord(std::string_view text, const TextMatch& match) {
    const size_t start = match.position, end = match.position + match.length;
    const auto joined = [&](size_t before) {
        return before > 0 && before < text.size() && IsWordByte(text[before - 1]) && IsWordByte(text[before]);
    };
    return !joined(start) && !joined(end);
}

// Runs f with the finder that suits the search text: byte for byte, or with letter case ignored.
template <class F>
void WithFinder(const QString& needle, bool matchCase, const TransferProgress& progress, uint64_t total,
                F&& f) {
    const std::string bytes = needle.toStdString();
    if (matchCase) {
        ExactFinder finder(bytes, progress, total);
        f(finder);
    } else if (CaseBlindFinder ascii(bytes, progress, total); ascii.Handles()) {
        f(ascii);
    } else {
        UnicodeFinder finder(needle, progress, total);
        f(finder);
    }
}

// The editor answers an unreadable pattern as if it found nothing; the same syntax read here says which.
bool IsBadPattern(const SearchQuery& query) {
    if (!query.regex) return false;
    try {
        RegexLines(QString::fromUtf8(PatternOf(query)), query.matchCase);
        return false;
    } catch (const std::regex_error&) {
        return true;
    }
}

SearchResult Outcome(SearchResult::Outcome outcome) {
    SearchResult result;
    result.outcome = outcome;
    return result;
}
}  // namespace

EditorSearch::EditorSearch(QsciScintilla& editor, Platform& platform, QWidget* owner)
    : mEditor(editor), mPlatform(platform), mOwner(owner) {}

long EditorSearch::Send(unsigned int message, unsigned long wParam, long lParam) const {
    return mEditor.SendScintilla(message, wParam, lParam);
}

void EditorSearch::SetFlags(const SearchQuery& query) const {
    long flags = 0;
    if (query.matchCase) flags |= Sci::SCFIND_MATCHCASE;
    if (query.regex) flags |= Sci::SCFIND_REGEXP | Sci::SCFIND_CXX11REGEX;
    Send(Sci::SCI_SETSEARCHFLAGS, flags);
}

long EditorSearch::SearchIn(const QByteArray& pattern, long start, long end) const {
    Send(Sci::SCI_SETTARGETRANGE, start, end);
    return mEditor.SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(pattern.size()),
                                 pattern.constData());
}

void EditorSearch::Select(long start, long end) const {
    Send(Sci::SCI_SETSEL, start, end);
    Send(Sci::SCI_SCROLLCARET);
}

// --- finding ---

std::string_view EditorSearch::Text() const {
    // The text as one piece: the editor moves its gap to the end, once, and it stays there until an edit.
    const auto length = static_cast<size_t>(Send(Sci::SCI_GETLENGTH));
    return {reinterpret_cast<const char*>(Send(Sci::SCI_GETCHARACTERPOINTER)), length};
}

void EditorSearch::Run(const QString& needle, size_t bytes, const LongWork& work) {
    // One slice takes a few milliseconds: less text is searched at once. More is searched the way
    // transfers run, so the window keeps painting, with progress and Cancel. Safe off the window's
    // thread: while the runner waits, no input reaches the windows, and only input edits the text.
    if (bytes > SlicedSearch::kSliceBytes)
        mPlatform.RunWork(mOwner, QStringLiteral("Finding \"%1\"").arg(needle), work);
    else
        work([](uint64_t, uint64_t) { return true; });
}

std::vector<TextMatch> EditorSearch::FindPlain(const SearchQuery& query, long from, long to, size_t most,
                                               bool& cancelled) {
    const std::string_view text = Text();
    const auto first = static_cast<size_t>(std::clamp<long>(from, 0, static_cast<long>(text.size())));
    const auto last =
        static_cast<size_t>(std::clamp<long>(to, static_cast<long>(first), static_cast<long>(text.size())));
    std::vector<TextMatch> matches;
    Run(query.text, last - first, [&](const TransferProgress& progress) {
        WithFinder(query.text, query.matchCase, progress, last - first, [&](auto& finder) {
            // A finder prepares a whole slice (folds its case) before it looks in it: given a little at a
            // time after each match, it prepares about what lies between matches, not a slice per match.
            // The step grows while nothing is found. One match is looked for in one go.
            constexpr size_t kFirstStep = 4096;
            size_t step = most == 1 ? last - first : kFirstStep;
            // Where matches lie close together the finder never finishes a slice without one, so never
            // tells progress: it is told here as well, and Cancel is heard.
            constexpr size_t kTellEvery = 1u << 20;
            size_t told = first;
            bool stopped = false;
            for (size_t at = first; at < last && matches.size() < most && !finder.Cancelled();) {
                if (at - told >= kTellEvery) {
                    told = at;
                    if (!progress(at - first, last - first)) {
                        stopped = true;
                        break;
                    }
                }
                const size_t end = std::min(last, at + step);
                const TextMatch match = finder.Find(text, at, end);
                if (!match.Found()) {
                    at = end;
                    step = std::max(step, std::min(step * 2, SlicedSearch::kSliceBytes));
                    continue;
                }
                if (query.wholeWord && !IsWholeWord(text, match)) {
                    at = match.position + 1;
                    step = kFirstStep;
                    continue;
                }
                matches.push_back(match);
                at = match.position + match.length;
                step = kFirstStep;
            }
            cancelled = stopped || finder.Cancelled();
        });
    });
    if (cancelled) matches.clear();
    return matches;
}

SearchResult EditorSearch::FindPlainWrapping(const SearchQuery& query, long from) {
    const long length = Send(Sci::SCI_GETLENGTH);
    // First from the caret to the end, then from the top up to the caret.
    for (const auto& [first, last] : {std::pair<long, long>{from, length}, {0L, from}}) {
        bool cancelled = false;
        const std::vector<TextMatch> found = FindPlain(query, first, last, 1, cancelled);
        if (cancelled) return Outcome(SearchResult::Outcome::Cancelled);
        if (found.empty()) continue;
        SearchResult result;
        result.outcome = SearchResult::Outcome::Found;
        result.start = static_cast<long>(found[0].position);
        result.end = static_cast<long>(found[0].position + found[0].length);
        return result;
    }
    return Outcome(SearchResult::Outcome::NotFound);
}

SearchResult EditorSearch::FindNext(const SearchQuery& query) {
    if (query.text.isEmpty()) return Outcome(SearchResult::Outcome::NotFound);
    if (IsBadPattern(query)) return Outcome(SearchResult::Outcome::BadPattern);
    const long from = Send(Sci::SCI_GETSELECTIONEND);
    SearchResult result;
    if (!query.regex) {
        result = FindPlainWrapping(query, from);
    } else {
        result = FindRegex(query, from);
        // An empty match where the caret stands ("^" at a line's start) is the one shown now: go past it.
        const long length = Send(Sci::SCI_GETLENGTH);
        if (result.start == from && result.end == from && Send(Sci::SCI_GETSELECTIONSTART) == from &&
            from < length)
            result = FindRegex(query, Send(Sci::SCI_POSITIONAFTER, from));
    }
    if (result.outcome == SearchResult::Outcome::Found) Select(result.start, result.end);
    return result;
}

std::vector<size_t> EditorSearch::MatchingLines(const SearchQuery& query, long from, long to, size_t most,
                                                bool& cancelled) {
    const std::string_view text = Text();
    const auto first = static_cast<size_t>(std::max(from, 0L));
    const auto last = std::max(first, std::min(static_cast<size_t>(std::max(to, 0L)), text.size() + 1));
    const QString pattern = QString::fromUtf8(PatternOf(query));
    std::vector<size_t> lines;
    Run(query.text, last - first, [&](const TransferProgress& progress) {
        RegexLines finder(pattern, query.matchCase, progress, last - first);
        lines = finder.Find(text, first, last, most);
        cancelled = finder.Cancelled();
    });
    if (cancelled) lines.clear();
    return lines;
}

SearchResult EditorSearch::FindRegex(const SearchQuery& query, long from) {
    const QByteArray pattern = PatternOf(query);
    const long length = Send(Sci::SCI_GETLENGTH);
    const long line = Send(Sci::SCI_LINEFROMPOSITION, from);
    // The rest of the caret's line is searched at once. The lines after it, then those up to it, are
    // first sifted for one that holds a match (a large text off the window's thread), and the editor
    // searches from there.
    SetFlags(query);
    long found = SearchIn(pattern, from, Send(Sci::SCI_GETLINEENDPOSITION, line));
    if (found == -1) {
        const long next =
            line + 1 < Send(Sci::SCI_GETLINECOUNT) ? Send(Sci::SCI_POSITIONFROMLINE, line + 1) : length + 1;
        for (const auto& [first, last] : {std::pair<long, long>{next, length + 1}, {0L, next}}) {
            bool cancelled = false;
            const std::vector<size_t> lines = MatchingLines(query, first, last, 1, cancelled);
            if (cancelled) return Outcome(SearchResult::Outcome::Cancelled);
            if (lines.empty()) continue;
            SetFlags(query);
            found = SearchIn(pattern, static_cast<long>(lines[0]), length);
            break;
        }
    }
    if (found < 0) return Outcome(SearchResult::Outcome::NotFound);
    SearchResult result;
    result.outcome = SearchResult::Outcome::Found;
    result.start = found;
    result.end = Send(Sci::SCI_GETTARGETEND);
    return result;
}

std::pair<long, long> EditorSearch::FindSliced(const QString& needle, bool matchCase, long from,
                                               bool& cancelled) {
    SearchQuery query;
    query.text = needle;
    query.matchCase = matchCase;
    const SearchResult result = FindPlainWrapping(query, from);
    cancelled = result.outcome == SearchResult::Outcome::Cancelled;
    return {result.start, result.end};
}

// --- replacing ---

bool EditorSearch::SelectionIsMatch(const SearchQuery& query) {
    const long start = Send(Sci::SCI_GETSELECTIONSTART);
    const long end = Send(Sci::SCI_GETSELECTIONEND);
    if (start == end) return false;
    if (query.regex) {
        SetFlags(query);
        // Searching the selection alone also sets up the groups the replacement refers to.
        return SearchIn(PatternOf(query), start, end) == start && Send(Sci::SCI_GETTARGETEND) == end;
    }
    bool cancelled = false;
    const std::vector<TextMatch> found = FindPlain(query, start, start + 1, 1, cancelled);
    if (found.empty() || found[0].position + found[0].length != static_cast<size_t>(end)) return false;
    Send(Sci::SCI_SETTARGETRANGE, start, end);
    return true;
}

long EditorSearch::ReplaceTarget(const SearchQuery& query, const QByteArray& replacement) const {
    // The regular form puts the groups of the match where the replacement says \1 ... \9 (\0 is all of it).
    const unsigned int message = query.regex ? Sci::SCI_REPLACETARGETRE : Sci::SCI_REPLACETARGET;
    return mEditor.SendScintilla(message, static_cast<uintptr_t>(replacement.size()),
                                 replacement.constData());
}

SearchResult EditorSearch::Replace(const SearchQuery& query) {
    if (query.text.isEmpty()) return Outcome(SearchResult::Outcome::NotFound);
    if (IsBadPattern(query)) return Outcome(SearchResult::Outcome::BadPattern);
    if (Send(Sci::SCI_GETREADONLY)) return Outcome(SearchResult::Outcome::ReadOnly);
    long replaced = 0;
    if (SelectionIsMatch(query)) {
        const long start = Send(Sci::SCI_GETTARGETSTART);
        const long end = start + ReplaceTarget(query, query.replacement.toUtf8());
        Send(Sci::SCI_SETSEL, end, end);
        replaced = 1;
    }
    SearchResult result = FindNext(query);
    result.replaced = replaced;
    return result;
}

SearchResult EditorSearch::ReplaceAll(const SearchQuery& query) {
    if (query.text.isEmpty()) return Outcome(SearchResult::Outcome::NotFound);
    if (IsBadPattern(query)) return Outcome(SearchResult::Outcome::BadPattern);
    if (Send(Sci::SCI_GETREADONLY)) return Outcome(SearchResult::Outcome::ReadOnly);
    const long first = query.inSelection ? Send(Sci::SCI_GETSELECTIONSTART) : 0;
    const long last = query.inSelection ? Send(Sci::SCI_GETSELECTIONEND) : Send(Sci::SCI_GETLENGTH);
    if (first == last && query.inSelection) return Outcome(SearchResult::Outcome::NotFound);
    SearchResult result =
        query.regex ? ReplaceAllRegex(query, first, last) : ReplaceAllPlain(query, first, last);
    if (result.outcome != SearchResult::Outcome::Found) return result;
    // The selection grows or shrinks with what replaced its matches, so a second run covers the same text.
    if (query.inSelection) Send(Sci::SCI_SETSEL, result.start, result.end);
    return result;
}

SearchResult EditorSearch::ReplaceAllRegex(const SearchQuery& query, long first, long end) {
    // The lines that hold a match are found first (a large text off the window's thread); then the
    // editor replaces in them, from the last line to the first, so the lines still to come stay put.
    const long firstLine = Send(Sci::SCI_POSITIONFROMLINE, Send(Sci::SCI_LINEFROMPOSITION, first));
    bool cancelled = false;
    const std::vector<size_t> lines =
        MatchingLines(query, firstLine, end + 1, static_cast<size_t>(-1), cancelled);
    if (cancelled) return Outcome(SearchResult::Outcome::Cancelled);

    SetFlags(query);
    const QByteArray pattern = PatternOf(query);
    const QByteArray replacement = query.replacement.toUtf8();
    SearchResult result;
    bool began = false;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const auto lineStart = static_cast<long>(*line);
        long lineEnd =
            std::min(Send(Sci::SCI_GETLINEENDPOSITION, Send(Sci::SCI_LINEFROMPOSITION, lineStart)), end);
        for (long start = std::max(lineStart, first); start <= lineEnd;) {
            const long found = SearchIn(pattern, start, lineEnd);
            if (found < 0) break;
            const long matchEnd = Send(Sci::SCI_GETTARGETEND);
            if (!began) Send(Sci::SCI_BEGINUNDOACTION);
            began = true;
            const long written = ReplaceTarget(query, replacement);
            ++result.replaced;
            const long grown = written - (matchEnd - found);
            lineEnd += grown;
            end += grown;
            start = found + written;
            // An empty match ("^", "x*") would be found again where it was: go on after the next character.
            if (matchEnd == found) {
                if (start >= lineEnd) break;
                start = Send(Sci::SCI_POSITIONAFTER, start);
            }
        }
    }
    if (!began) return Outcome(SearchResult::Outcome::NotFound);
    Send(Sci::SCI_ENDUNDOACTION);
    result.outcome = SearchResult::Outcome::Found;
    result.start = first;
    result.end = end;
    return result;
}

SearchResult EditorSearch::ReplaceAllPlain(const SearchQuery& query, long first, long last) {
    // Every match is found first, in one walk over the text in place (off the window's thread when it
    // is large); then they are replaced from the last to the first, so the places still to come stay put.
    bool cancelled = false;
    std::vector<TextMatch> matches = FindPlain(query, first, last, static_cast<size_t>(-1), cancelled);
    if (cancelled) return Outcome(SearchResult::Outcome::Cancelled);
    // A match that begins in the selection but ends past it is no match in it.
    std::erase_if(matches,
                  [last](const TextMatch& m) { return m.position + m.length > static_cast<size_t>(last); });
    if (matches.empty()) return Outcome(SearchResult::Outcome::NotFound);

    const QByteArray replacement = query.replacement.toUtf8();
    long end = last;
    Send(Sci::SCI_BEGINUNDOACTION);
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        Send(Sci::SCI_SETTARGETRANGE, static_cast<long>(match->position),
             static_cast<long>(match->position + match->length));
        end += ReplaceTarget(query, replacement) - static_cast<long>(match->length);
    }
    Send(Sci::SCI_ENDUNDOACTION);
    SearchResult result;
    result.outcome = SearchResult::Outcome::Found;
    result.replaced = static_cast<long>(matches.size());
    result.start = first;
    result.end = end;
    return result;
}
