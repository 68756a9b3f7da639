#pragma once
// The marks of PHP errors in the editor: a red circle in a margin of its own beside the line numbers and
// a wavy underline of the line's text, on each line that has errors, whose messages show as a tip when
// the mouse rests on either. Marks come from two sources, the site's error_log and the syntax check of a
// save, and each source's are replaced on their own. They live in the view's editor buffer, so they move
// with the text as it is edited and each tab shows its own; marks given for a view that is not shown wait
// until it is.
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QsciScintilla;
class TabView;

struct ErrorMark {
    int64_t line = 0;  // from 1; a line past the end marks the last, 0 marks none
    std::string message;
};

enum class ErrorMarkSource { Log, SyntaxCheck };

class InkwellMarks {
public:
    // Marker and indicator numbers of the editor's own range, which no lexer uses.
    static constexpr int kMarker = 20;
    static constexpr int kIndicator = 20;
    // A text with more lines than this in error would be red from end to end: the rest are left out.
    static constexpr size_t kMostLines = 1000;
    static constexpr int kDwellMs = 500;

    // owned: whether a buffer is still one of the editor's.
    InkwellMarks(QsciScintilla& editor, std::function<bool(void*)> owned);
    ~InkwellMarks();
    InkwellMarks(const InkwellMarks&) = delete;
    InkwellMarks& operator=(const InkwellMarks&) = delete;

    // source's marks on the view from now on, in place of those it had.
    void Set(const std::shared_ptr<TabView>& view, ErrorMarkSource source,
             const std::vector<ErrorMark>& marks);
    // The editor shows buffer now: view's, or none for a text of no view.
    void Shown(const TabView* view, void* buffer);

    // The lines (from 1) that hold marks in the text shown, in order.
    std::vector<int64_t> MarkedLines() const;
    // The messages of a line (from 1) of the text shown, one a line: those of the syntax check first.
    QStringList MessagesOf(int64_t line) const;
    // The mouse rests at x, y of the editor's viewport, over position of the text (-1 when over none, as
    // in the margins): the tip of the line's messages when the point is over its marker or its text.
    void MouseRests(int position, int x, int y);

private:
    // One source's marker on one line, and the messages of the line.
    struct Mark {
        int handle;
        ErrorMarkSource source;
        QStringList messages;
    };
    struct Waiting {
        std::weak_ptr<TabView> view;
        ErrorMarkSource source;
        std::vector<ErrorMark> marks;
    };

    void Apply(ErrorMarkSource source, const std::vector<ErrorMark>& marks);
    void Underline();
    void UpdateMargin();
    // Where each mark of the text shown is now, -1 for one whose line went.
    std::vector<long> LinesOfMarks() const;
    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    QsciScintilla& mEditor;
    std::function<bool(void*)> mOwned;
    const TabView* mShownView = nullptr;
    void* mShownBuffer = nullptr;
    std::unordered_map<void*, std::vector<Mark>> mMarks;
    std::vector<Waiting> mWaiting;
    QMetaObject::Connection mDwellStart;
    QMetaObject::Connection mDwellEnd;
};
