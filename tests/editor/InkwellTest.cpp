// The editor control on the offscreen platform, driven the way the main window drives it: attach a view,
// set the document, restore the view state; sync the document's text on every change.
#include "components/editor/Inkwell.h"
#include "components/editor/InkwellBuffers.h"
#include "components/editor/InkwellLoader.h"
#include "components/model/EditDocument.h"
#include "support/ScriptedPlatform.h"

#include "components/editor/ErrorRowsView.h"
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
using Sci = QsciScintillaBase;

// count lines "prefix 1" ... joined by lineBreak, with no break after the last.
std::string Lines(const std::string& prefix, int count, const std::string& lineBreak = "\n") {
    std::string text;
    for (int n = 1; n <= count; ++n)
        text += (n > 1 ? lineBreak : "") + prefix + " " + std::to_string(n);
    return text;
}

// Holds one visible editor per test and plays the main window's part around it: Show swaps
// documents, and the TextChanged handler copies reported edits into the block. Most tests then
// compare three things: the editor's buffer, the document's block and the view's pending edits.
class InkwellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ink.resize(800, 600);
        ink.show();
        // A fatal failure here makes gtest skip the test body, so no test sends keys to a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ink));
        // The handler joins the editor's current view to whatever document shown points at. The
        // two must belong together when the signal comes, so an edit made by a call has to be
        // announced before the next Show.
        QObject::connect(&ink, &Inkwell::TextChanged, [this] {
            ++textChanges;
            ink.CurrentView()->SyncText(shown->Content());
        });
    }

    std::shared_ptr<EditDocument> MakeDocument(const std::string& text, const std::string& kind = "txt",
                                               std::shared_ptr<StyleRules> rules = nullptr) {
        auto document = std::make_shared<EditDocument>(nullptr, kind, 0, std::move(rules));
        // The block is filled before the view is bound to it, the same order a reload uses in
        // RebindingTheViewReloadsItsText. The view then starts from the whole text with no edits
        // pending.
        document->Content().SetText(text);
        document->View()->Bind(&document->Content());
        documents.push_back(document);  // alive while the editor may still show it
        return document;
    }

    void Show(const std::shared_ptr<EditDocument>& document) {
        // Set along with the attached view, because the TextChanged handler syncs the current view
        // into this document.
        shown = document.get();
        ink.AttachView(document->Content(), *document->View());
        ink.SetDocument(document);
    }

    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return ink.Editor()->SendScintilla(message, wParam, lParam);
    }
    std::string EditorText() {
        const long length = Send(Sci::SCI_GETLENGTH);
        // The length is passed on so that null bytes inside the text are kept. The bytes are
        // copied at once, since Scintilla's pointer holds good only until the next change of the
        // buffer.
        return std::string(reinterpret_cast<const char*>(Send(Sci::SCI_GETCHARACTERPOINTER)), length);
    }
    long LineStart(long line) { return Send(Sci::SCI_POSITIONFROMLINE, line); }
    long CaretLine() { return Send(Sci::SCI_LINEFROMPOSITION, Send(Sci::SCI_GETCURRENTPOS)); }
    // The first number is the first visible line and the second the caret's byte position, in the
    // order SetViewState takes them.
    std::array<int32_t, 4> ViewState() {
        std::array<int32_t, 4> s{};
        ink.GetViewState(s[0], s[1], s[2], s[3]);
        return s;
    }
    // Edits made by calls rather than by events are announced when control returns to the event loop.
    void UndoAll() {
        // One SCI_UNDO takes back one undo step, which may cover several typed characters, so the
        // loop asks Scintilla whether more is left instead of counting keys.
        while (Send(Sci::SCI_CANUNDO))
            Send(Sci::SCI_UNDO);
        QCoreApplication::processEvents();
    }

    // Declared before ink, which is constructed with it and so must be destroyed first. The
    // message boxes the editor asks for are collected in platform.boxes.
    ScriptedPlatform platform;
    Inkwell ink{platform};
    std::vector<std::shared_ptr<EditDocument>> documents;
    EditDocument* shown = nullptr;
    // Counts TextChanged signals. Showing a document must leave it alone, and a test that loops
    // over cases sets it back to zero itself.
    int textChanges = 0;
};

// Two documents of different lengths take turns in one editor. A position of one kept by mistake
// for the other would show up as a wrong state.
TEST_F(InkwellTest, ViewsKeepTheirOwnTextAndViewStateAcrossSwitches) {
    auto first = MakeDocument(Lines("alpha", 300));
    auto second = MakeDocument(Lines("beta", 400));

    Show(first);
    // The caret lies far below the first line asked for: the view must stay where it was put.
    ink.SetViewState(100, LineStart(250) + 3, LineStart(249), 40);
    // Compared with the values asked for first, so that the later comparison with firstState can't
    // pass on a state that was wrong from the start. Here the caret is at byte 2395: 250 lines
    // take 2392 bytes, and 3 are added.
    const auto firstState = ViewState();
    EXPECT_EQ(firstState, (std::array<int32_t, 4>{100, static_cast<int32_t>(LineStart(250) + 3),
                                                  static_cast<int32_t>(LineStart(249)), 40}));

    Show(second);
    EXPECT_EQ(EditorText(), second->Content().Text());
    ink.SetViewState(20, LineStart(30), LineStart(30), 0);
    // Taken as the editor reports it, not as it was asked for: what counts below is that the same
    // state comes back.
    const auto secondState = ViewState();

    Show(first);
    EXPECT_EQ(EditorText(), first->Content().Text());
    ink.SetViewState(firstState[0], firstState[1], firstState[2], firstState[3]);
    EXPECT_EQ(ViewState(), firstState);

    Show(second);
    ink.SetViewState(secondState[0], secondState[1], secondState[2], secondState[3]);
    EXPECT_EQ(ViewState(), secondState);
    EXPECT_EQ(textChanges, 0);  // showing is not editing
}

TEST_F(InkwellTest, ViewStateIsClampedToTheDocument) {
    const std::string text = "short\r\ntext";
    Show(MakeDocument(text));

    ink.SetViewState(500, 9999, -4, -10);
    EXPECT_EQ(ViewState(), (std::array<int32_t, 4>{0, static_cast<int32_t>(text.size()), 0, 0}));
    // A caret saved inside a CRLF (the text changed since) lands before it, not between its halves.
    ink.SetViewState(0, 6, 6, 0);
    // The carriage return is byte 5 and the line feed byte 6, so position 6 lies between them and
    // 5 just before the pair.
    EXPECT_EQ(ViewState()[1], 5);
}

TEST_F(InkwellTest, TypingSyncsTheBlockWithTheFilesOwnLineBreaks) {
    struct Case {
        const char* name;
        std::string text;
        std::string lineBreak;  // what Enter must type
    };
    // The last text has three CRLF breaks and one LF. Enter has to type CRLF there, while the lone
    // LF stays as it is.
    const Case cases[] = {
        {"LF", "one\ntwo\n", "\n"},
        {"CRLF", "one\r\ntwo\r\n", "\r\n"},
        {"CR", "one\rtwo\r", "\r"},
        {"mostly CRLF", "one\r\ntwo\nthree\r\nfour\r\n", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = MakeDocument(c.text);
        Show(document);
        // The undo of the case before raised the count as well, so each case starts again from
        // zero.
        textChanges = 0;

        Send(Sci::SCI_GOTOPOS, 3);  // after "one"
        QTest::keyClicks(ink.Editor(), "X");
        QTest::keyClick(ink.Editor(), Qt::Key_Return);
        QTest::keyClicks(ink.Editor(), "Y");

        // For the CRLF text this is "oneX\r\nY\r\ntwo\r\n": the break that Enter types is added,
        // and the old one after "one" moves behind the Y.
        const std::string expected = "oneX" + c.lineBreak + "Y" + c.text.substr(3);
        // Three keys give at least three signals. The exact number is left open, because one key
        // may be reported as more than one change.
        EXPECT_GE(textChanges, 3);
        EXPECT_EQ(EditorText(), expected);
        // Checked without running the event loop first: edits made by key events are announced
        // while the key is handled, unlike those made by calls.
        EXPECT_EQ(document->Content().Text(), expected);

        UndoAll();
        EXPECT_EQ(document->Content().Text(), c.text);
        EXPECT_EQ(document->View()->PendingEdits(), 0u);
    }
}

TEST_F(InkwellTest, LoadingKeepsEveryByteAndLeavesNothingToUndo) {
    // The length is needed, as a string built from the bare literal would stop at the first null
    // byte, after "ab". The 9 bytes include the null at the very end.
    const std::string text("ab\0cd\nef\0", 9);
    Show(MakeDocument(text));

    EXPECT_EQ(EditorText(), text);
    // Filling the buffer must not be recorded as an edit, or the first undo would take the loaded
    // text away.
    EXPECT_FALSE(Send(Sci::SCI_CANUNDO));
    EXPECT_EQ(textChanges, 0);
}

TEST_F(InkwellTest, RebindingTheViewReloadsItsText) {
    auto document = MakeDocument("old text");
    Show(document);
    // Leaves undo steps and a changed buffer behind, so the checks below can tell a true reload
    // from a buffer that was merely shown again.
    QTest::keyClicks(ink.Editor(), "typed ");

    // As reverting to the saved file does: new text in the block, the view bound to it again.
    document->Content().SetText("fresh\ntext");
    // The new text went into the block without passing through the editor, so the buffer now
    // differs from it. Binding again is what makes the next Show load the block afresh.
    document->View()->Bind(&document->Content());
    Show(document);

    EXPECT_EQ(EditorText(), "fresh\ntext");
    // Undo steps of the old text would apply to positions in a text that is gone, so the reload
    // has to drop them.
    EXPECT_FALSE(Send(Sci::SCI_CANUNDO));
    EXPECT_EQ(document->View()->PendingEdits(), 0u);
}

TEST_F(InkwellTest, ASaveMovesTheSavePointToTheSavedTextOnly) {
    auto saved = MakeDocument("one");
    auto other = MakeDocument("two");
    Show(saved);
    Send(Sci::SCI_DOCUMENTEND);
    QTest::keyClicks(ink.Editor(), "xy");
    // The count stands for the state of the text at the moment it is written. MarkSaved compares
    // it with the view's count later, to tell whether edits have come in between.
    const uint64_t written = saved->View()->EditsSynced();
    Show(other);  // saved while another view is shown: marked when it is shown again
    // Nothing was typed since the count was taken, so the mark is accepted even though another
    // document is on screen.
    EXPECT_TRUE(ink.MarkSaved(*saved->View(), written));
    Show(saved);
    EXPECT_TRUE(ink.ShowsSavedText());
    QTest::keyClicks(ink.Editor(), "z");
    EXPECT_FALSE(ink.ShowsSavedText());
    // Scintilla joins characters typed in a row into one undo step. Without the boundary at the
    // save, this undo would take "xy" away together with the z.
    Send(Sci::SCI_UNDO);  // takes back the z only: the save is a boundary of undo
    EXPECT_EQ(EditorText(), "onexy");
    EXPECT_TRUE(ink.ShowsSavedText());

    // A text edited after it was taken for writing is not the saved one.
    const uint64_t taken = saved->View()->EditsSynced();
    QTest::keyClicks(ink.Editor(), "w");
    // The w was synced as it was typed, so the view's count has gone past taken and the mark is
    // refused.
    EXPECT_FALSE(ink.MarkSaved(*saved->View(), taken));
    Send(Sci::SCI_UNDO);
    EXPECT_TRUE(ink.ShowsSavedText()) << "the save point stayed where it was";
}

TEST_F(InkwellTest, ATextThatIsNotTheSavedOneUndoesToTheSavedTextOrNotAtAll) {
    struct Case {
        // With nullopt no saved text is known, which is not the same as a saved text that happens
        // to be empty.
        std::optional<std::string> savedText;
        std::string afterUndo;
        bool showsSaved;
    };
    const std::string recovered = "line one\nnew line two\n";
    for (const Case& c : {Case{"line one\nline two\n", "line one\nline two\n", true}, Case{"", "", true},
                          Case{std::nullopt, recovered, false}}) {
        auto document = MakeDocument(recovered);
        // Must come before Show, since loading the buffer is when the saved text can be placed
        // beneath the shown one in the undo history.
        document->View()->MarkUnsaved(c.savedText);
        Show(document);
        EXPECT_EQ(EditorText(), recovered);
        EXPECT_FALSE(ink.ShowsSavedText());
        // One undo goes from the recovered text to the saved one, however many places differ.
        // Where no saved text is known there is nothing to undo, and the recovered text stays.
        Send(Sci::SCI_UNDO);
        // An undo made by a call would be announced only when the event loop runs. This announces
        // it now, so the block can be compared below.
        ink.AnnounceEdits();
        EXPECT_EQ(EditorText(), c.afterUndo);
        EXPECT_EQ(ink.ShowsSavedText(), c.showsSaved);
        EXPECT_FALSE(Send(Sci::SCI_CANUNDO)) << "undo went past the saved text";
        EXPECT_EQ(shown->Content().Text(), c.afterUndo);
        QTest::keyClicks(ink.Editor(), "x");
        Send(Sci::SCI_UNDO);
        // Typing and undoing comes back to the same point of the history. Without a known saved
        // text that point still doesn't count as saved.
        EXPECT_EQ(ink.ShowsSavedText(), c.showsSaved);
        ink.AnnounceEdits();  // the undo belongs to this document, not the next one shown
    }
}

TEST_F(InkwellTest, LargeTextIsShownWholeAndUnstyled) {
    const std::string line(63, 'x');
    std::string big;
    // Each round adds 3 + 63 + 1 = 67 bytes, so the text ends just past the limit, by 67 bytes at
    // the most.
    while (big.size() <= InkwellBuffers::kStylingLimit)
        big += "<p>" + line + "\n";
    auto large = MakeDocument(big, "html");
    auto small = MakeDocument("<p>small</p>", "html");

    Show(large);
    EXPECT_EQ(Send(Sci::SCI_GETLENGTH), static_cast<long>(big.size()));
    // Scintilla fixes this option when a document is created, so a buffer without styles can't be
    // given them later. Showing the small text afterwards checks that it has a buffer of its own
    // kind and gets its lexer back.
    EXPECT_TRUE(Send(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE);
    EXPECT_EQ(Send(Sci::SCI_GETLEXER), Sci::SCLEX_NULL);

    Show(small);
    EXPECT_FALSE(Send(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE);
    EXPECT_EQ(Send(Sci::SCI_GETLEXER), Sci::SCLEX_HTML);
}

// A full buffer is grown, all of it copied, at the first byte typed: in a large text that one keystroke
// stalls the window. Whether filled on the window's thread or by a loader, the buffer has room to spare,
// so text added at the end leaves it where it is.
TEST_F(InkwellTest, TextAddedToALoadedBufferFitsWithoutGrowingIt) {
    const std::string text = Lines("line of a large file", 80000);  // about 2 MB: a loader fills it
    // One sixteenth of the text, about 134 KB, is the spare room asked for here, plus one byte for
    // the typed x. A smaller reserve would make the buffer move and fail the test.
    const std::string added(text.size() / 16, 'a');
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "filled by a loader" : "filled when shown");
        auto document = MakeDocument(text);
        if (loaded) {
            // The loader is filled on this thread here. Its buffer has to be adopted before Show,
            // or Show would fill one itself and both rounds would test the same path.
            const std::unique_ptr<InkwellLoader> loader = ink.NewLoader(text.size());
            ASSERT_TRUE(loader && loader->Fill(document->Content(), {}));
            ink.AdoptLoaded(*loader, *document->View());
        }
        Show(document);
        Send(Sci::SCI_DOCUMENTEND);
        // Where the buffer's memory starts. Not the character pointer: asking for it makes room first.
        const auto start = [this] { return Send(Sci::SCI_GETRANGEPOINTER, 0, 1); };
        const long before = start();

        QTest::keyClicks(ink.Editor(), "x");
        // The length goes along with the pointer, since SCI_ADDTEXT doesn't look for a terminating
        // null. As this is a call and not a key, the block gets the text only once the events
        // below are processed.
        ink.Editor()->SendScintilla(Sci::SCI_ADDTEXT, static_cast<unsigned long>(added.size()), added.data());
        QCoreApplication::processEvents();

        // An unchanged start address means the text was not copied to a larger block of memory.
        EXPECT_EQ(start(), before);
        EXPECT_EQ(document->Content().Size(), text.size() + 1 + added.size());
    }
}

TEST_F(InkwellTest, ErrorsPaneShowsTheRequestedHtmlAndItsLineLinksMoveTheCaret) {
    Show(MakeDocument(Lines("line", 50)));
    QString caption;
    int requests = 0;
    // Stands in for the window: the editor names what it wants and passes a block, which the
    // handler fills before it returns.
    QObject::connect(&ink, &Inkwell::ContentRequested, [&](QString& asked, TextBlock& content) {
        caption = asked;
        ++requests;
        content.SetText(R"(<p>Parse error on <a href="Line#7">line 7</a></p>)");
    });

    // The request is made and answered within this call, so the pane can be checked right after it
    // without running events.
    ink.SetViewFlag(true);
    EXPECT_EQ(caption, "Errors");
    EXPECT_TRUE(ink.ViewFlag());
    EXPECT_TRUE(ink.ErrorsPane()->isVisible());
    EXPECT_TRUE(ink.ErrorsButton()->isChecked());
    EXPECT_EQ(ink.ErrorsPane()->PlainText(), "Parse error on line 7");

    // Click on the row.
    QTest::mouseClick(ink.ErrorsPane()->viewport(), Qt::LeftButton, {},
                      ink.ErrorsPane()->RowRect(0).center());
    EXPECT_EQ(CaretLine(), 6);
    EXPECT_EQ(ink.ErrorsPane()->PlainText(), "Parse error on line 7");  // no navigation happened

    ink.SetViewFlag(false);
    EXPECT_FALSE(ink.ViewFlag());
    EXPECT_FALSE(ink.ErrorsPane()->isVisible());
    EXPECT_FALSE(ink.ErrorsButton()->isChecked());

    QTest::mouseClick(ink.ErrorsButton(), Qt::LeftButton);
    EXPECT_TRUE(ink.ViewFlag());
    EXPECT_TRUE(ink.ErrorsPane()->isVisible());
    // Each opening asks for the content afresh, once by SetViewFlag and once by the button.
    // Clicking the row and closing the pane ask for nothing.
    EXPECT_EQ(requests, 2);
}

TEST_F(InkwellTest, OnlyLineLinksMoveTheCaret) {
    Show(MakeDocument(Lines("line", 50)));
    struct Case {
        const char* href;
        long line;  // counting from 1; 0 for "stays put"
    };
    // The number ends at the first character that is no digit, so "Line#12: missing quote" gives
    // 12. A line past the end goes to the last one, 50, while a link without a number or with
    // anything before "Line#" is ignored.
    const Case cases[] = {
        {"Line#7", 7}, {"Line#12: missing quote", 12},   {"Line#999", 50}, {"Line#", 0},
        {"Line7", 0},  {"http://example.com/Line#5", 0}, {"page.html", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        Send(Sci::SCI_GOTOLINE, 29);
        // Emits the pane's signal directly, which allows link targets that no row in the pane
        // holds.
        emit ink.ErrorsPane()->LinkActivated(QString::fromUtf8(c.href));
        EXPECT_EQ(CaretLine() + 1, c.line ? c.line : 30);
    }
}

// A row of another file hands its file, as the row names it, to the window instead of moving the caret
// in the tab's text. The path came from a log: one that names no file exactly hands over nothing.
TEST_F(InkwellTest, LinksOfAnotherFileAskForThatFile) {
    Show(MakeDocument(Lines("line", 50)));
    std::vector<std::pair<QString, qint64>> asked;
    QObject::connect(&ink, &Inkwell::ErrorFileLinkClicked,
                     [&](const QString& path, qint64 line) { asked.emplace_back(path, line); });
    const struct {
        const char* href;
        const char* path;  // nullptr: nothing is asked for
        qint64 line;
    } cases[] = {
        {"Line#3@lib/index.php", "lib/index.php", 3},
        {"Line#4@/srv/other/index.php", "/srv/other/index.php", 4},
        {"Line#8@%3Cb%3E%26%27/sub%20dir/%C3%A9.php", "<b>&'/sub dir/\u00e9.php", 8},
        {"Line#@a.php", "a.php", 0},
        {"Line#2@", nullptr, 0},
        {"Line#2@a%0A.php", nullptr, 0},
        {"Line#2@a%0D.php", nullptr, 0},
        {"Line#2@a%00.php", nullptr, 0},
        {"Line#2@a%FF.php", nullptr, 0},  // no text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        asked.clear();
        Send(Sci::SCI_GOTOLINE, 29);
        emit ink.ErrorsPane()->LinkActivated(QString::fromUtf8(c.href));
        // Holds for accepted and refused links alike: the line number belongs to the other file,
        // not to the text on show.
        EXPECT_EQ(CaretLine() + 1, 30);
        if (!c.path) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        // Fatal on failure, because asked[0] is read next.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, QString::fromUtf8(c.path));
        EXPECT_EQ(asked[0].second, c.line);
    }
}

TEST_F(InkwellTest, GotoLineClampsAndShowsTheLine) {
    Show(MakeDocument(Lines("line", 500)));
    // Pairs of the line asked for and the line reached, both counting from 1: anything below 1
    // goes to the first line and anything past 500 to the last.
    const std::pair<int64_t, long> cases[] = {{-5, 1}, {0, 1}, {321, 321}, {500, 500}, {100000, 500}};
    for (const auto& [asked, expected] : cases) {
        SCOPED_TRACE(asked);
        ink.GotoLine(asked);
        EXPECT_EQ(CaretLine() + 1, expected);
        EXPECT_EQ(Send(Sci::SCI_GETCURRENTPOS), LineStart(expected - 1));
        // Scintilla counts display lines here. These short lines don't wrap, so the numbers can be
        // compared with lines of the text.
        const long top = Send(Sci::SCI_GETFIRSTVISIBLELINE);
        EXPECT_GE(expected - 1, top);
        EXPECT_LT(expected - 1, top + Send(Sci::SCI_LINESONSCREEN));
    }
}

TEST_F(InkwellTest, FindNextWrapsRoundAndSaysWhenTextIsMissing) {
    Show(MakeDocument("alpha beta\nAlpha gamma\nALPHA \xC3\xA4pfel"));
    auto selection = [this] {
        return std::pair<long, long>{Send(Sci::SCI_GETSELECTIONSTART), Send(Sci::SCI_GETSELECTIONEND)};
    };

    ink.SetSearchText("alpha");
    // The first line takes 11 bytes and the second 12, so the matches start at 0, 11 and 23,
    // whatever their letter case. The fourth search finds nothing further down and starts again
    // from the top.
    for (const auto& expected : {std::pair<long, long>{0, 5}, {11, 16}, {23, 28}, {0, 5}}) {
        EXPECT_TRUE(ink.FindNext());
        EXPECT_EQ(selection(), expected);
    }
    ink.SetSearchText(QString::fromUtf8("\xC3\xA4pfel"));  // found by its UTF-8 bytes
    EXPECT_TRUE(ink.FindNext());
    // The first letter takes two bytes in UTF-8, so the word of five letters covers six bytes,
    // from 29 to 35.
    EXPECT_EQ(selection(), (std::pair<long, long>{29, 35}));
    // Wrapping round is silent; only a text found nowhere brings up a box.
    EXPECT_TRUE(platform.boxes.empty());

    ink.SetSearchText("delta");
    EXPECT_FALSE(ink.FindNext());
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "Cannot find \"delta\".");
    EXPECT_EQ(platform.boxes[0].title, Platform::AppTitle());
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::OK);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Information);
    // A failed search leaves the last match selected.
    EXPECT_EQ(selection(), (std::pair<long, long>{29, 35}));

    ink.SetSearchText("");
    EXPECT_FALSE(ink.FindNext());
    EXPECT_EQ(platform.boxes.size(), 1u);
}

TEST_F(InkwellTest, DisplayTextEmptiesTheEditorButLeavesTheViewAlone) {
    auto document = MakeDocument("keep me");
    Show(document);

    ink.SetDisplayText("");
    EXPECT_EQ(EditorText(), "");
    // The document's view stays attached while the blank page shows. Typing has to be refused for
    // that reason: an edit recorded now would be replayed on a block whose text the editor doesn't
    // show.
    EXPECT_EQ(ink.CurrentView(), document->View().get());
    QTest::keyClicks(ink.Editor(), "zz");  // the blank page takes no typing
    EXPECT_EQ(EditorText(), "");
    EXPECT_EQ(textChanges, 0);

    // The same view is shown again, and its text must come back even though the editor never let
    // go of that view.
    Show(document);
    EXPECT_EQ(EditorText(), "keep me");
    EXPECT_EQ(document->Content().Text(), "keep me");
    EXPECT_EQ(document->View()->PendingEdits(), 0u);
}

TEST_F(InkwellTest, TokensTakeTheColoursOfTheirRules) {
    auto rules = std::make_shared<StyleRules>();
    const char* tokens[] = {"comment",   "keyword", "string",   "number",   "operator", "variable", "tag",
                            "attribute", "entity",  "selector", "property", "value",    "regex"};
    // Raised by 10 before each use, so the tokens get red values from 20 for "comment" to 140 for
    // "regex". With no two alike, a token coloured by the wrong rule is caught.
    int32_t shade = 10;
    for (const char* token : tokens)
        rules->rules[std::string("*.") + token].color = RGB(shade += 10, 50, 90);
    rules->rules["php.variable"].color = RGB(1, 2, 3);  // a kind's own rule wins over the shared one
    auto colour = [&](const std::string& token) { return rules->rules["*." + token].color; };

    const std::string php = "<p>x</p>\n<?php $name = 'v'; // note\n?>";
    const std::string html = "<p class=\"a\">&amp;<!-- c --></p>";
    const std::string css = "h1 { color: red; } /* c */";
    const std::string js = "var re = /ab+/; // c";
    struct Case {
        std::string kind;
        // Refers to the strings declared above, which have to outlive the table of cases.
        const std::string& text;
        std::string needle;
        int32_t colour;
    };
    const Case cases[] = {
        {"php", php, "$name", RGB(1, 2, 3)},          {"php", php, "// note", colour("comment")},
        {"php", php, "'v'", colour("string")},        {"php", php, "<p>", colour("tag")},
        {"html", html, "class", colour("attribute")}, {"html", html, "&amp;", colour("entity")},
        {"html", html, "<!--", colour("comment")},    {"css", css, "h1", colour("selector")},
        {"css", css, "color", colour("property")},    {"css", css, "/*", colour("comment")},
        {"js", js, "var", colour("keyword")},         {"js", js, "/ab+/", colour("regex")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.needle);
        Show(MakeDocument(c.text, c.kind, rules));
        // Scintilla styles text as it is needed for painting. This styles all of it now, so the
        // style read next is up to date.
        Send(Sci::SCI_COLOURISE, 0, -1);
        // Reads the style of the needle's first byte only, at the first place it occurs in the
        // text.
        const long style = Send(Sci::SCI_GETSTYLEAT, c.text.find(c.needle));
        EXPECT_EQ(Send(Sci::SCI_STYLEGETFORE, style), c.colour);
    }
}

TEST_F(InkwellTest, EditorLookComesFromTheEditorRuleOrTheBuiltInLook) {
    auto fontOf = [this](int style) {
        char name[64] = {};
        ink.Editor()->SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(style), name);
        return std::string(name);
    };
    // Without rules the editor falls back to its built-in font and size.
    Show(MakeDocument("plain", "txt"));
    EXPECT_EQ(fontOf(Sci::STYLE_DEFAULT), "DejaVu Sans Mono");
    EXPECT_EQ(Send(Sci::SCI_STYLEGETSIZE, Sci::STYLE_DEFAULT), 10);

    auto rules = std::make_shared<StyleRules>();
    // A reference into the rules the document will share, so the change made through it near the
    // end reaches the editor without a new rules object.
    StyleProperties& editor = rules->rules["editor"];
    editor.fontFamily = "Liberation Mono";
    editor.fontSize = 13;
    editor.background = RGB(250, 240, 230);
    editor.caretColor = RGB(200, 0, 0);
    editor.currentLineBackground = RGB(240, 240, 200);
    editor.lineNumberColor = RGB(120, 120, 160);
    auto document = MakeDocument("styled", "html", rules);
    Show(document);
    EXPECT_EQ(fontOf(Sci::STYLE_DEFAULT), "Liberation Mono");
    // The lexer keeps fonts for its own styles, so the family has to be set there too and not just
    // in the default style.
    EXPECT_EQ(fontOf(QsciLexerHTML::Tag), "Liberation Mono");
    EXPECT_EQ(Send(Sci::SCI_STYLEGETSIZE, Sci::STYLE_DEFAULT), 13);
    EXPECT_EQ(Send(Sci::SCI_STYLEGETBACK, 0), RGB(250, 240, 230));
    EXPECT_EQ(Send(Sci::SCI_GETCARETFORE), RGB(200, 0, 0));
    EXPECT_EQ(Send(Sci::SCI_GETCARETLINEBACK), RGB(240, 240, 200));
    EXPECT_EQ(Send(Sci::SCI_STYLEGETFORE, Sci::STYLE_LINENUMBER), RGB(120, 120, 160));

    // The style file read again fills the same rules object: the new look must show.
    editor.background = RGB(10, 20, 30);
    // Both the document and its rules object are the ones already set. An editor that skipped the
    // work because the pointers are equal would keep the old background.
    ink.SetDocument(document);
    EXPECT_EQ(Send(Sci::SCI_STYLEGETBACK, 0), RGB(10, 20, 30));
}

TEST_F(InkwellTest, DroppedFilesGoToTheHostAndDroppedTextToTheEditor) {
    Show(MakeDocument("text"));
    struct Drop {
        // Kept only to compare addresses; the data itself belongs to the test and is gone after
        // it.
        const QMimeData* data;
        int effect, button, shift, x, y;
    };
    std::vector<Drop> drops;
    QObject::connect(&ink, &Inkwell::DataDropped,
                     [&](const QMimeData* data, int effect, int button, int shift, int x, int y) {
                         drops.push_back({data, effect, button, shift, x, y});
                     });
    QWidget* viewport = ink.Editor()->viewport();
    auto dragAndDrop = [&](const QMimeData& data) {
        // Qt delivers a drop as enter, move and drop. All three are sent, as the editor may decide
        // on the first whether it takes the data.
        QDragEnterEvent enter(QPoint(60, 8), Qt::CopyAction, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(QPoint(60, 8), Qt::CopyAction, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(60, 8), Qt::CopyAction, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(viewport, &drop);
        return enter.isAccepted() && drop.isAccepted();
    };

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/site/index.html"), QUrl::fromLocalFile("/site/style.css")});
    EXPECT_TRUE(dragAndDrop(files));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].data, &files);
    EXPECT_EQ(drops[0].effect, 1);
    EXPECT_EQ(drops[0].button, 1);
    // Qt's own value for the Shift modifier is 0x02000000, so the signal carries a translated
    // flag. For the copy action and the left button Qt's values are 1 as well.
    EXPECT_EQ(drops[0].shift, 1);
    EXPECT_EQ(drops[0].x, 60);
    EXPECT_EQ(drops[0].y, 8);
    EXPECT_EQ(EditorText(), "text");

    QMimeData words;
    words.setText("more ");
    dragAndDrop(words);
    EXPECT_EQ(drops.size(), 1u);
    // Where the words land depends on which character lies under the drop point, and so on the
    // font. Only their presence is checked.
    EXPECT_NE(EditorText().find("more "), std::string::npos);
    EXPECT_EQ(shown->Content().Text(), EditorText());
}

TEST_F(InkwellTest, LeavingTheApplicationClosesAnOpenList) {
    Show(MakeDocument("al"));
    Send(Sci::SCI_GOTOPOS, 2);
    // The 2 tells Scintilla how many characters of the word are already typed, here "al", and the
    // entries are separated by blanks.
    ink.Editor()->SendScintilla(Sci::SCI_AUTOCSHOW, 2UL, "alpha also");
    ASSERT_TRUE(Send(Sci::SCI_AUTOCACTIVE));

    ink.AppDeactivated();
    EXPECT_FALSE(Send(Sci::SCI_AUTOCACTIVE));
    EXPECT_EQ(ink.AppDeactivatedCount(), 1);
}

TEST_F(InkwellTest, AViewOutlivingItsEditorIsShownAfreshByTheNext) {
    auto document = MakeDocument("survivor");
    {
        // This editor ends with the block while the document lives on, so the view is left with a
        // buffer whose owner is destroyed.
        Inkwell other(platform);
        other.AttachView(document->Content(), *document->View());
    }
    // The view still holds the buffer of the editor that is gone: it must neither call into it nor
    // be taken for loaded.
    Show(document);
    EXPECT_EQ(EditorText(), "survivor");
    // Typing shows that the view is tied to the new editor: the edit reaches the block, ahead of
    // the loaded text.
    QTest::keyClicks(ink.Editor(), "a ");
    EXPECT_EQ(document->Content().Text(), "a survivor");
}
}  // namespace

// The editor counts positions in 32-bit numbers: the text must not grow past the most a tab holds, by
// typing, pasting or a drop. Tried against a small limit, as a 2 GB text would be against the real one.
TEST_F(InkwellTest, AnEditPastTheMostATabHoldsIsRefusedAndSaid) {
    // Set before the document is shown, so the limit holds from the first key on. It counts bytes,
    // not characters.
    ink.SetLargestText(12);
    auto document = MakeDocument("0123456789");
    Show(document);
    Send(Sci::SCI_GOTOPOS, 10);
    QTest::keyClicks(ink.Editor(), "ab");  // up to the limit: taken
    EXPECT_EQ(EditorText(), "0123456789ab");
    EXPECT_TRUE(platform.boxes.empty());

    QTest::keyClicks(ink.Editor(), "c");  // one past: refused
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    ink.Editor()->paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(EditorText(), "0123456789ab");
    EXPECT_EQ(document->Content().Text(), "0123456789ab");
    // One box for each refused edit, the typed c and the paste. The paste is refused whole: none
    // of its 6 bytes is added.
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text,
              QStringLiteral("The text cannot grow past 12 bytes, the most a tab holds; the 1 bytes were not "
                             "added."));
    EXPECT_EQ(platform.boxes[1].text,
              QStringLiteral("The text cannot grow past 12 bytes, the most a tab holds; the 6 bytes were not "
                             "added."));

    // A paste over a selection as long as itself fits: the selection goes before the text comes.
    Send(Sci::SCI_SETSEL, 0, 6);
    ink.Editor()->paste();
    QCoreApplication::processEvents();
    // Six bytes go and six come, so the text stays at 12, exactly the limit. Measuring the paste
    // against the text before the selection is removed would give 18 and refuse it.
    EXPECT_EQ(EditorText(), "pasted6789ab");
    EXPECT_EQ(document->Content().Text(), "pasted6789ab");
    EXPECT_EQ(platform.boxes.size(), 2u);
    UndoAll();
    // Undoing everything leads back to the 10 bytes loaded, so the refused edits left no steps
    // behind that would spoil the text.
    EXPECT_EQ(document->Content().Text(), "0123456789");
}
