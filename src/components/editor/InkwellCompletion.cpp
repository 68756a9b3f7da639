#include "components/editor/InkwellCompletion.h"

#include "components/editor/CallTipParameter.h"
#include "components/editor/CompletionSource.h"
#include "components/text/AsciiCase.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {
using Sci = QsciScintillaBase;

// The list's entries are whole declarations, which hold blanks and "?": lines apart, and no image marks.
constexpr char kEntrySeparator = '\n';
constexpr char kNoImageMark = '\x1f';
// Characters that end a word close the list and keep what was typed; "(" then asks for a call tip.
constexpr const char* kListStops = " \t\r\n()[]{}<>;,.:=+-*/%!&|^~?'\"\\@#$`";
constexpr long kLongestEntryShown = 90;  // characters; a longer declaration is cut at the list's edge
constexpr long kRowsShown = 10;
// How far past its "(" a call tip follows the caret; beyond that it goes.
constexpr long kLongestCall = 4096;
// The tip's text in the editor's own ink, not the pale grey it has by default, and the parameter the
// caret is in in the colour of tags. Colours are 0xBBGGRR.
constexpr long kTipInk = 0x362f2b;
constexpr long kTipParameter = 0xa34f1f;

// The words that start with what was typed, letter case aside, the best first: the word typed whole,
// then the shorter before the longer, then in alphabetical order.
std::vector<CompletionWord> Ranked(std::vector<CompletionWord> words, const std::string& typed) {
    const std::string lowered = AsciiLowered(typed);
    std::erase_if(words, [&](const CompletionWord& w) { return !AsciiLowered(w.word).starts_with(lowered); });
    std::stable_sort(words.begin(), words.end(), [&](const CompletionWord& a, const CompletionWord& b) {
        const bool aWhole = a.word.size() == typed.size(), bWhole = b.word.size() == typed.size();
        if (aWhole != bWhole) return aWhole;
        if (a.word.size() != b.word.size()) return a.word.size() < b.word.size();
        return AsciiLowered(a.word) < AsciiLowered(b.word);
    });
    return words;
}
}  // namespace

InkwellCompletion::InkwellCompletion(QsciScintilla& editor, std::function<bool()> applies)
    : mEditor(editor), mApplies(std::move(applies)) {
    Configure();
    connect(&mEditor, &Sci::SCN_CHARADDED, this, &InkwellCompletion::CharAdded);
    connect(&mEditor, qOverload<const char*, int, int, int>(&Sci::SCN_AUTOCSELECTION), this,
            [this](const char* shown, int wordStart, int, int) { Chosen(shown, wordStart); });
    connect(&mEditor, &Sci::SCN_AUTOCCANCELLED, this, [this] {
        const long caret = Send(Sci::SCI_GETCURRENTPOS);
        const long start = WordStart(caret);
        mDismissedAt = start < caret ? start : -1;
        ++mListsEnded;
    });
    // A character deleted changes the word as typing does.
    connect(&mEditor, &Sci::SCN_AUTOCCHARDELETED, this, &InkwellCompletion::QueueList);
    connect(&mEditor, &Sci::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT)) CaretMoved();
    });
}

long InkwellCompletion::Send(unsigned int message, unsigned long wParam, long lParam) const {
    return mEditor.SendScintilla(message, wParam, lParam);
}

void InkwellCompletion::Configure() {
    // The list's settings belong to the editor, not to a buffer: once is enough.
    Send(Sci::SCI_AUTOCSETSEPARATOR, kEntrySeparator);
    Send(Sci::SCI_AUTOCSETTYPESEPARATOR, kNoImageMark);
    Send(Sci::SCI_AUTOCSETIGNORECASE, 1);
    Send(Sci::SCI_AUTOCSETCASEINSENSITIVEBEHAVIOUR, Sci::SC_CASEINSENSITIVEBEHAVIOUR_IGNORECASE);
    // The list keeps the order it is given, best first; the editor sorts a copy of its own to find the
    // typed word in, and highlights the first entry that starts with it.
    Send(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_CUSTOM);
    Send(Sci::SCI_AUTOCSETAUTOHIDE, 1);
    // The list is made anew for each character, where the caret is: deleting one keeps it open.
    Send(Sci::SCI_AUTOCSETCANCELATSTART, 0);
    Send(Sci::SCI_AUTOCSETCHOOSESINGLE, 0);
    Send(Sci::SCI_AUTOCSETMAXWIDTH, kLongestEntryShown);
    Send(Sci::SCI_AUTOCSETMAXHEIGHT, kRowsShown);
    mEditor.SendScintilla(Sci::SCI_AUTOCSTOPS, 0UL, kListStops);
    Send(Sci::SCI_CALLTIPSETFORE, kTipInk);
    Send(Sci::SCI_CALLTIPSETFOREHLT, kTipParameter);
}

bool InkwellCompletion::ListShown() const {
    return Send(Sci::SCI_AUTOCACTIVE) != 0;
}

bool InkwellCompletion::TipShown() const {
    return Send(Sci::SCI_CALLTIPACTIVE) != 0;
}

void InkwellCompletion::Close() {
    Send(Sci::SCI_AUTOCCANCEL);
    Send(Sci::SCI_CALLTIPCANCEL);
    mDismissedAt = -1;
    mTipBracket = -1;
    ++mListsEnded;
}

void InkwellCompletion::WordsArrived() {
    if (mSource && mApplies() && !ListShown() && mEditor.hasFocus()) ShowList();
}

// --- words ---

bool InkwellCompletion::IsWordByte(long position) const {
    if (position < 0 || position >= Send(Sci::SCI_GETLENGTH)) return false;
    const auto c = static_cast<unsigned char>(Send(Sci::SCI_GETCHARAT, position));
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

long InkwellCompletion::WordStart(long position) const {
    long start = position;
    while (start > 0 && IsWordByte(start - 1))
        --start;
    return start;
}

std::string InkwellCompletion::Text(long from, long to) const {
    if (to <= from) return {};
    const auto* bytes = reinterpret_cast<const char*>(Send(Sci::SCI_GETRANGEPOINTER, from, to - from));
    return bytes ? std::string(bytes, static_cast<size_t>(to - from)) : std::string();
}

bool InkwellCompletion::IsPlainName(long start) const {
    const std::string before = Text(std::max(0L, start - 2), start);
    if (before.ends_with('$') || before == "->" || before == "::") return false;
    // "function strlen(" declares a function of the user's own.
    long end = start;
    while (end > 0 && (Text(end - 1, end) == " " || Text(end - 1, end) == "\t"))
        --end;
    return end == start || !SameIgnoringCase(Text(WordStart(end), end), "function");
}

std::string InkwellCompletion::WordAtCaret() const {
    const long caret = Send(Sci::SCI_GETCURRENTPOS);
    long end = caret;
    while (IsWordByte(end))
        ++end;
    return Text(WordStart(caret), end);
}

// --- the list ---

void InkwellCompletion::CharAdded(int ch) {
    if (!mSource || !mApplies()) return;
    if (ch == '(') {
        ShowTip();
    } else if (ch == ')') {
        UpdateTip();  // the call's own ")" hides it, a nested call's does not
    } else if (!ListShown()) {
        ShowList();
    } else {
        QueueList();
    }
}

// The list shown holds the words that start with what was typed when it was made; the editor itself only
// moves its highlight. So once it is done with a character typed or deleted, the word asks anew: the list
// then holds only the words that start with it (a source may also have offered only the first of many).
// Unless the list was chosen from or closed, or the caret moved, meanwhile: keys come in batches.
void InkwellCompletion::QueueList() {
    // Only the last of the asks queued acts.
    QMetaObject::invokeMethod(
        this,
        [this, caret = Send(Sci::SCI_GETCURRENTPOS), ended = mListsEnded, ask = ++mListAsks] {
            if (ask == mListAsks && ended == mListsEnded && caret == Send(Sci::SCI_GETCURRENTPOS)) ShowList();
        },
        Qt::QueuedConnection);
}

void InkwellCompletion::ShowList() {
    const long caret = Send(Sci::SCI_GETCURRENTPOS);
    const long start = WordStart(caret);
    // Typing inside a word, or with several carets, is no word to complete.
    if (caret - start < kTypedBeforeList || start == mDismissedAt || IsWordByte(caret) ||
        Send(Sci::SCI_GETSELECTIONS) > 1 || !IsPlainName(start))
        return;
    const std::string typed = Text(start, caret);
    const std::vector<CompletionWord> words = Ranked(mSource->WordsStarting(typed), typed);
    if (words.empty()) return;
    mWordOfShown.clear();
    std::string list;
    for (const CompletionWord& w : words) {
        // The editor matches what is typed against the start of each entry.
        std::string shown = w.shown.starts_with(w.word) ? w.shown : w.word;
        if (shown.find_first_of("\r\n\x1f") != std::string::npos) shown = w.word;
        if (!list.empty()) list += kEntrySeparator;
        list += shown;
        mWordOfShown.emplace(std::move(shown), w.word);
    }
    mEditor.SendScintilla(Sci::SCI_AUTOCSHOW, static_cast<unsigned long>(caret - start), list.c_str());
}

void InkwellCompletion::Chosen(const char* shown, int wordStart) {
    // The editor would put in the whole entry, declaration and all: the word alone goes in instead.
    Send(Sci::SCI_AUTOCCANCEL);
    ++mListsEnded;
    const auto found = mWordOfShown.find(shown ? shown : "");
    if (found == mWordOfShown.end()) return;
    const std::string& word = found->second;
    const long caret = Send(Sci::SCI_GETCURRENTPOS);
    Send(Sci::SCI_BEGINUNDOACTION);
    Send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(wordStart), caret);
    mEditor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(word.size()), word.c_str());
    Send(Sci::SCI_GOTOPOS, wordStart + static_cast<long>(word.size()));
    Send(Sci::SCI_ENDUNDOACTION);
    mDismissedAt = -1;
}

// --- the call tip ---

void InkwellCompletion::ShowTip() {
    const long bracket = Send(Sci::SCI_GETCURRENTPOS) - 1;
    const long start = WordStart(bracket);
    if (start == bracket || !IsPlainName(start)) return;
    const std::string name = Text(start, bracket);
    std::string tip = mSource->TipFor(name);
    if (tip.empty()) return;
    mEditor.SendScintilla(Sci::SCI_CALLTIPSHOW, static_cast<unsigned long>(start), tip.c_str());
    mTipBracket = bracket;
    mTipText = std::move(tip);
    MarkParameter(0);
}

void InkwellCompletion::MarkParameter(int argument) {
    mTipMark = CallTipParameter::ParameterSpan(mTipText, argument);
    Send(Sci::SCI_CALLTIPSETHLT, mTipMark.first, static_cast<long>(mTipMark.second));
}

std::string InkwellCompletion::TipMarked() const {
    return mTipText.substr(mTipMark.first, mTipMark.second - mTipMark.first);
}

void InkwellCompletion::CaretMoved() {
    const long caret = Send(Sci::SCI_GETCURRENTPOS);
    if (mDismissedAt >= 0 && (WordStart(caret) != mDismissedAt || caret == mDismissedAt)) mDismissedAt = -1;
    UpdateTip();
}

void InkwellCompletion::UpdateTip() {
    if (!TipShown()) return;
    const long caret = Send(Sci::SCI_GETCURRENTPOS);
    // The tip stays while the caret is between its brackets on the same line, and marks the parameter
    // of the argument it is in.
    const int argument = caret > mTipBracket && caret - mTipBracket <= kLongestCall
                             ? CallTipParameter::ArgumentAt(Text(mTipBracket + 1, caret))
                             : -1;
    if (argument < 0)
        Send(Sci::SCI_CALLTIPCANCEL);
    else if (CallTipParameter::ParameterSpan(mTipText, argument) != mTipMark)
        MarkParameter(argument);
}
