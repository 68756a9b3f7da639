#pragma once
// Completion in the editor for the kinds of text that have a source of words (PHP and its functions).
// After three characters of a word a list offers the words that start with them, each shown with its
// note (a function with its declaration); Enter or Tab puts in the word alone, Escape closes the list
// and keeps what was typed, and a list closed so stays closed for the rest of that word. The list holds
// only the words that start with what is typed, the best first. "(" right after a known word shows its
// note as a call tip, which marks the parameter the caret is in and which ")", Escape or the caret
// leaving the brackets hide.
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class CompletionSource;
class QsciScintilla;

class InkwellCompletion : public QObject {
public:
    // applies: whether the text shown now is of a kind that completes words.
    InkwellCompletion(QsciScintilla& editor, std::function<bool()> applies);

    void SetSource(std::shared_ptr<CompletionSource> source) { mSource = std::move(source); }
    // The source has read its words: the word being typed gets its list if it still wants one.
    void WordsArrived();
    // Closes the list and the call tip: the editor shows another text.
    void Close();
    // The word the caret is in or just after; empty when there is none.
    std::string WordAtCaret() const;

    bool ListShown() const;
    bool TipShown() const;
    // What the call tip shows, or showed last.
    const std::string& TipText() const { return mTipText; }
    // The part of the call tip marked as the parameter the caret is in; empty when none is.
    std::string TipMarked() const;

    static constexpr long kTypedBeforeList = 3;

private:
    void Configure();
    void CharAdded(int ch);
    void ShowList();
    void QueueList();
    void MarkParameter(int argument);
    void ShowTip();
    void Chosen(const char* shown, int wordStart);
    void CaretMoved();
    // Hides the tip once the caret left its call, or marks the parameter the caret is in.
    void UpdateTip();
    // The start of the word that ends at position, letter case aside; position when none does.
    long WordStart(long position) const;
    // Whether the word from start is a plain name (not "$name", "->name", "::name" or a declared
    // "function name"), which the source may know.
    bool IsPlainName(long start) const;
    bool IsWordByte(long position) const;
    std::string Text(long from, long to) const;
    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    QsciScintilla& mEditor;
    std::function<bool()> mApplies;
    std::shared_ptr<CompletionSource> mSource;
    std::map<std::string, std::string> mWordOfShown;  // of the list shown now
    long mDismissedAt = -1;                           // the start of the word whose list the user closed
    long mTipBracket = -1;                            // where the "(" of the call tip shown is
    std::string mTipText;
    std::pair<size_t, size_t> mTipMark;  // where the marked parameter is in mTipText
    int mListAsks = 0;                   // lists asked for with QueueList so far
    int mListsEnded = 0;                 // lists chosen from or closed by the user so far
};
