/*
 * Turns lists of error lines into Scintilla markers and underlines. Set applies a list at once
 * when its view's buffer is the one shown and otherwise queues it; Shown records the new buffer
 * and applies what waited for its view. Marks are kept per buffer by marker handle, so their lines
 * are asked of the editor when needed. Messages act on the document the editor holds at that
 * moment, so Shown must be called after the editor has switched to the buffer.
 */
#include "components/editor/InkwellMarks.h"

#include "components/model/TabView.h"
#include "platform/TipText.h"

#include <QToolTip>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <map>

namespace {
using Sci = QsciScintillaBase;

constexpr int kSymbolMargin = 1;
constexpr long kMarginWidth = 16;
// MouseRests adds up the widths of margins 0 to 4 to learn where the text begins.
constexpr long kMarginCount = 5;
// Colours as the editor takes them, 0xBBGGRR.
constexpr long kCircleFill = 0x3A3AE0;
constexpr long kCircleEdge = 0x1F1FA0;
constexpr long kUnderline = 0x2020E0;
// MessagesOf walks this list, so a source left out of it would never show in a tip.
constexpr ErrorMarkSource kTipOrder[] = {ErrorMarkSource::SyntaxCheck, ErrorMarkSource::Log};

}  // namespace

InkwellMarks::InkwellMarks(QsciScintilla& editor, std::function<bool(void*)> owned)
    : mEditor(editor), mOwned(std::move(owned)) {
    Send(Sci::SCI_MARKERDEFINE, kMarker, Sci::SC_MARK_CIRCLE);
    Send(Sci::SCI_MARKERSETBACK, kMarker, kCircleFill);
    Send(Sci::SCI_MARKERSETFORE, kMarker, kCircleEdge);
    Send(Sci::SCI_SETMARGINTYPEN, kSymbolMargin, Sci::SC_MARGIN_SYMBOL);
    // The mask lets marker 20 alone into this margin, so other markers do not draw in it.
    Send(Sci::SCI_SETMARGINMASKN, kSymbolMargin, 1L << kMarker);
    // Closed at first; UpdateMargin opens it.
    Send(Sci::SCI_SETMARGINWIDTHN, kSymbolMargin, 0);
    Send(Sci::SCI_INDICSETSTYLE, kIndicator, Sci::INDIC_SQUIGGLE);
    Send(Sci::SCI_INDICSETFORE, kIndicator, kUnderline);
    Send(Sci::SCI_SETMOUSEDWELLTIME, kDwellMs);
    mDwellStart = QObject::connect(&mEditor, &QsciScintillaBase::SCN_DWELLSTART, &mEditor,
                                   [this](int position, int x, int y) { MouseRests(position, x, y); });
    mDwellEnd = QObject::connect(&mEditor, &QsciScintillaBase::SCN_DWELLEND, &mEditor,
                                 [](int, int, int) { QToolTip::hideText(); });
}

// The connections belong to the editor, not to this object, and the first lambda holds this:
// without disconnecting, a later dwell would call into a destroyed object.
InkwellMarks::~InkwellMarks() {
    QObject::disconnect(mDwellStart);
    QObject::disconnect(mDwellEnd);
}

long InkwellMarks::Send(unsigned int message, unsigned long wParam, long lParam) const {
    return mEditor.SendScintilla(message, wParam, lParam);
}

void InkwellMarks::Set(const std::shared_ptr<TabView>& view, ErrorMarkSource source,
                       const std::vector<ErrorMark>& marks) {
    if (!view) return;
    // Two null buffers would compare equal, hence the test of mShownBuffer: a view with no buffer
    // yet has to wait.
    if (view.get() == mShownView && mShownBuffer && view->EditorBuffer() == mShownBuffer) {
        Apply(source, marks);
        return;
    }
    // Drops the list this one replaces, and those of views that are gone, so one list at most
    // waits for each view and source. An empty list waits too, since it clears the old marks.
    std::erase_if(mWaiting, [&](const Waiting& w) {
        const std::shared_ptr<TabView> waiting = w.view.lock();
        return !waiting || (waiting == view && w.source == source);
    });
    mWaiting.push_back({view, source, marks});
}

void InkwellMarks::Shown(const TabView* view, void* buffer) {
    mShownView = view;
    mShownBuffer = buffer;
    // Handles mean something only within their own buffer, so those of a buffer the editor let go
    // are forgotten.
    std::erase_if(mMarks, [this](const auto& entry) { return !mOwned(entry.first); });
    for (auto w = mWaiting.begin(); w != mWaiting.end();) {
        const std::shared_ptr<TabView> waiting = w->view.lock();
        if (waiting && waiting.get() != view) {
            ++w;
            continue;
        }
        if (waiting) Apply(w->source, w->marks);
        w = mWaiting.erase(w);
    }
    // The margin's width belongs to the editor, not the buffer, so it is set again even when
    // nothing waited.
    UpdateMargin();
}

void InkwellMarks::Apply(ErrorMarkSource source, const std::vector<ErrorMark>& marks) {
    std::vector<Mark>& placed = mMarks[mShownBuffer];
    // The markers go first, while their handles are still in the list.
    for (const Mark& mark : placed)
        if (mark.source == source) Send(Sci::SCI_MARKERDELETEHANDLE, static_cast<unsigned long>(mark.handle));
    std::erase_if(placed, [source](const Mark& mark) { return mark.source == source; });

    const long lines = Send(Sci::SCI_GETLINECOUNT);
    std::map<long, QStringList> byLine;
    for (const ErrorMark& mark : marks) {
        if (mark.line < 1) continue;
        const long line = static_cast<long>(std::min<int64_t>(mark.line, lines)) - 1;
        // The limit counts lines, not messages: once it is reached, a line already in the map
        // still takes more.
        if (byLine.size() >= kMostLines && !byLine.contains(line)) continue;
        byLine[line] << QString::fromStdString(mark.message);
    }
    for (auto& [line, messages] : byLine) {
        const long handle = Send(Sci::SCI_MARKERADD, static_cast<unsigned long>(line), kMarker);
        // The editor answers -1 when it could not add the marker.
        if (handle >= 0) placed.push_back({static_cast<int>(handle), source, std::move(messages)});
    }
    Underline();
    UpdateMargin();
}

// Lines count from 0 here, and one marked by both sources appears twice.
std::vector<long> InkwellMarks::LinesOfMarks() const {
    std::vector<long> lines;
    const auto found = mMarks.find(mShownBuffer);
    if (found == mMarks.end()) return lines;
    for (const Mark& mark : found->second)
        lines.push_back(Send(Sci::SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(mark.handle)));
    return lines;
}

// Each marked line's text from its first to its last character that is not blank. The underline is a
// part of the text from then on: it moves with it, and a line put in its place is not underlined.
void InkwellMarks::Underline() {
    // The clear and fill messages below work on whichever indicator is current, so it is chosen
    // first.
    Send(Sci::SCI_SETINDICATORCURRENT, kIndicator);
    // Both sources share one indicator, so all is cleared and drawn again: a line that lost one
    // source's mark stays underlined if the other still marks it.
    Send(Sci::SCI_INDICATORCLEARRANGE, 0, Send(Sci::SCI_GETLENGTH));
    Send(Sci::SCI_SETINDICATORVALUE, 1);
    for (const long line : LinesOfMarks()) {
        if (line < 0) continue;
        // For four blanks, "foo();" and two blanks starting at position 100, start is 104 and end
        // goes from 112 to 110, so 6 characters are underlined.
        const long start = Send(Sci::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line));
        long end = Send(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        while (end > start) {
            const long c = Send(Sci::SCI_GETCHARAT, static_cast<unsigned long>(end - 1));
            if (c != ' ' && c != '\t') break;
            --end;
        }
        // A blank line keeps just its marker.
        if (end > start) Send(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
    }
}

// The margin is there only while the text shown has marks: other texts keep their look.
void InkwellMarks::UpdateMargin() {
    // MARKERNEXT gives the first line from 0 on that has the marker, or -1 for none.
    const bool marked = mShownBuffer && Send(Sci::SCI_MARKERNEXT, 0, 1L << kMarker) >= 0;
    Send(Sci::SCI_SETMARGINWIDTHN, kSymbolMargin, marked ? kMarginWidth : 0);
}

std::vector<int64_t> InkwellMarks::MarkedLines() const {
    std::vector<int64_t> marked;
    for (const long line : LinesOfMarks())
        if (line >= 0) marked.push_back(line + 1);
    // unique drops only neighbours, so the sort comes first: 7, 12, 7 becomes 7, 7, 12 and then 7,
    // 12.
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    return marked;
}

QStringList InkwellMarks::MessagesOf(int64_t line) const {
    QStringList messages;
    const auto found = mMarks.find(mShownBuffer);
    if (found == mMarks.end()) return messages;
    // Going through the marks once per source gives the tip's order, whichever source was applied
    // last.
    for (const ErrorMarkSource source : kTipOrder)
        for (const Mark& mark : found->second)
            if (mark.source == source &&
                Send(Sci::SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(mark.handle)) == line - 1)
                messages << mark.messages;
    return messages;
}

void InkwellMarks::MouseRests(int position, int x, int y) {
    long line = -1;
    if (position >= 0) {
        // Over the text: only the underlined part of a line shows its messages.
        if (Send(Sci::SCI_INDICATORVALUEAT, kIndicator, position) == 0) return;
        line = Send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    } else {
        long margins = 0;
        for (long margin = 0; margin < kMarginCount; ++margin)
            margins += Send(Sci::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(margin));
        // Position is also -1 in the empty space beside or below the text, which shows no tip.
        if (x < 0 || x >= margins) return;
        line = Send(
            Sci::SCI_LINEFROMPOSITION,
            static_cast<unsigned long>(Send(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(x), y)));
        // Below the last line the nearest position is still on it: the point must lie on the line.
        const long top = Send(Sci::SCI_POINTYFROMPOSITION, 0,
                              Send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
        // With top 180 and a height of 18, y from 180 to 197 is on the line and 198 is not.
        if (y < top || y >= top + Send(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))) return;
        // The other margins count as well: resting on a marked line's number shows its tip.
        if ((Send(Sci::SCI_MARKERGET, static_cast<unsigned long>(line)) & (1L << kMarker)) == 0) return;
    }
    // The editor counts lines from 0, MessagesOf from 1.
    const QStringList messages = MessagesOf(line + 1);
    if (messages.isEmpty()) return;
    QWidget* viewport = mEditor.viewport();
    QToolTip::showText(viewport->mapToGlobal(QPoint(x, y)), TipText::Messages(messages), viewport);
}
