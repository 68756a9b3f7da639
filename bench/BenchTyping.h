#pragma once
// Typing into the window's editor as a user does, one key at a time, each key timed from sending it until
// the event loop has nothing left to do for it: the editor, the window's handling of the edit (the tab's
// text, whatever else follows an edit), the repaint. A keystroke has one frame, 16 ms, before typing
// feels late.
#include "BenchReport.h"
#include "BenchWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Key {
    Qt::Key key;
    char ascii;  // 0 for keys that type no character
};

inline constexpr const char* kTypedLine = "$n = 1;";
inline constexpr int kTypedRepeats = 2;  // the typed line goes in this many times at each place, unless told

// A statement and its line break, then a slip corrected: inserts, a new line and an erase.
inline std::vector<Key> Keystrokes() {
    std::vector<Key> keys;
    for (const char* c = kTypedLine; *c; ++c)
        keys.push_back({Qt::Key_unknown, *c});
    keys.push_back({Qt::Key_Return, 0});
    keys.push_back({Qt::Key_unknown, 'x'});
    keys.push_back({Qt::Key_Backspace, 0});
    return keys;
}

// Milliseconds from sending the key until the event loop has nothing left to do for it.
inline double TimeKey(BenchWindow& w, const Key& key) {
    const double start = NowMs();
    if (key.ascii)
        QTest::keyClick(w.Editor(), key.ascii);
    else
        QTest::keyClick(w.Editor(), key.key);
    QCoreApplication::processEvents();
    return NowMs() - start;
}

// Whether line (counting from 1) and the repeats - 1 lines after it are the typed statement.
inline bool TypedLinesAt(BenchWindow& w, long line, int repeats) {
    for (long n = line; n < line + repeats; ++n) {
        const QString text = w.Editor()->text(static_cast<int>(n - 1));
        if (text.trimmed() != QLatin1String(kTypedLine)) return false;
    }
    return true;
}

// Types at the start, the middle and the end of the current tab; answers each keystroke's time, or
// nothing (and says why, under the benchmark's name) when the keys did not arrive where they were sent.
inline std::vector<double> TypeAtThreePlaces(BenchWindow& w, const char* name, int repeats = kTypedRepeats) {
    std::vector<double> times;
    const long lines = w.EditorLines();
    // The end first, so typing at one place does not move the lines of the places still to check.
    for (const long line : {lines, lines / 2, 1L}) {
        w.Window().Inkwell1()->GotoLine(line);
        w.Paint();
        for (int repeat = 0; repeat < repeats; ++repeat)
            for (const Key& key : Keystrokes())
                times.push_back(TimeKey(w, key));
        if (!TypedLinesAt(w, line, repeats)) {
            std::fprintf(stderr, "%s: the keys typed at line %ld are not there\n", name, line);
            return {};
        }
    }
    return times;
}

// Whether the tab's text received every keystroke: it must hold what the editor shows.
inline bool TabTextFollowsEditor(BenchWindow& w, int32_t tab, const char* name) {
    const std::string text = w.Window().Tabs().Document(tab).Text()->Content().Text();
    if (text == w.EditorBytes()) return true;
    std::fprintf(stderr, "%s: the tab's text (%zu bytes) is not what the editor shows (%zu bytes)\n", name,
                 text.size(), w.EditorBytes().size());
    return false;
}

inline double Slowest(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}

// "(slowest 12.3 ms)", the note after a typing figure: the one keystroke a median hides.
inline std::string SlowestNote(const std::vector<double>& times) {
    char note[64];
    std::snprintf(note, sizeof note, "(slowest %.1f ms)", Slowest(times));
    return note;
}

}  // namespace bench
