// The Find and Replace bar over the editor: driven through its fields, boxes and buttons, checked by the
// text the editor shows and the document receives, and by what the bar's status line says.
#include "components/editor/ReplaceBar.h"
#include "components/editor/Inkwell.h"
#include "components/model/EditDocument.h"
#include "support/ScriptedPlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// gtest finds PrintTo by argument-dependent lookup, which searches the namespace of the argument's
// type. QString is global, so this stands outside the unnamed namespace below, where the lookup
// would miss it.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {
using Sci = QsciScintillaBase;
using Range = std::pair<long, long>;

// Every box is off by default, so a case names only those it turns on. Designated initialisers
// must follow the order of declaration here.
struct Options {
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
    bool inSelection = false;
};

// Each test gets its own editor, but the cases inside one test share it, so boxes, fields and
// selection carry over from case to case unless they are set again.
class ReplaceBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ink.resize(900, 500);
        ink.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ink));
        // The document learns of edits through this handler alone as far as the fixture is
        // concerned. It dereferences shown, which is null until the first Show, so Show sets the
        // pointer before it attaches the view.
        QObject::connect(&ink, &Inkwell::TextChanged,
                         [this] { ink.CurrentView()->SyncText(shown->Content()); });
    }

    // Makes a new document on each call rather than refilling the old one. The text goes in before
    // the view is bound and attached, and documents keeps every document alive, since shown is
    // only a plain pointer into that list.
    void Show(const std::string& text) {
        auto document = std::make_shared<EditDocument>(nullptr, "txt", 0, nullptr);
        document->Content().SetText(text);
        document->View()->Bind(&document->Content());
        documents.push_back(document);
        shown = document.get();
        ink.AttachView(document->Content(), *document->View());
        ink.SetDocument(document);
    }

    // Fills the bar as a user would: the fields by typing, the boxes by clicking.
    void Ask(const QString& find, const QString& replacement, Options options = {}) {
        bar().FindField()->setText(find);
        bar().ReplaceField()->setText(replacement);
        const std::pair<QCheckBox*, bool> boxes[] = {{bar().MatchCaseBox(), options.matchCase},
                                                     {bar().WholeWordBox(), options.wholeWord},
                                                     {bar().RegexBox(), options.regex},
                                                     {bar().InSelectionBox(), options.inSelection}};
        // A click toggles, so a box is clicked only when its state differs from the one wanted.
        // That also switches off what an earlier call left on. The point near the left edge lands
        // on the box itself, not on empty space beside its label.
        for (const auto& [box, on] : boxes)
            if (box->isChecked() != on)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    }

    ReplaceBar& bar() { return *ink.Replacer(); }
    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return ink.Editor()->SendScintilla(message, wParam, lParam);
    }
    // Returns the raw bytes. The length is passed on explicitly, so line ends and multi-byte
    // letters arrive unchanged, and the text is copied at once because Scintilla's pointer holds
    // only until the next change.
    std::string EditorText() {
        const long length = Send(Sci::SCI_GETLENGTH);
        return std::string(reinterpret_cast<const char*>(Send(Sci::SCI_GETCHARACTERPOINTER)), length);
    }
    // What the document holds once the edits of the last command are announced.
    std::string DocumentText() {
        // Pending events run first, so that an announcement still waiting in the queue reaches the
        // handler from SetUp before the text is read.
        QCoreApplication::processEvents();
        return shown->Content().Text();
    }
    // Byte positions, with the smaller one first whichever end the caret is at. An empty selection
    // gives the same number twice.
    Range Selection() { return {Send(Sci::SCI_GETSELECTIONSTART), Send(Sci::SCI_GETSELECTIONEND)}; }

    ScriptedPlatform platform;
    Inkwell ink{platform};
    std::vector<std::shared_ptr<EditDocument>> documents;
    EditDocument* shown = nullptr;
};

TEST_F(ReplaceBarTest, ReplaceAllChangesEveryMatchTheOptionsAllow) {
    struct Case {
        const char* name;
        std::string text;
        QString find, replacement;
        Options options;
        Range selection;  // for "In selection"
        std::string expected;
        QString status;
    };
    // Some results need counting. "^" matches at 0, 4 and 8 in "one\ntwo\n", the last being the
    // empty line after the final line end, hence three. The range 2 to 5 covers the second and
    // third "a" only. In "aaa" the inserted "aa" must not be searched again, or the command would
    // never finish. The two-byte capital and small letters differ only in case, so ignoring case
    // has to work beyond ASCII.
    const Case cases[] = {
        {"plain, any case", "cat Cat CAT", "cat", "dog", {}, {}, "dog dog dog", "Replaced 3"},
        {"match case", "cat Cat CAT", "cat", "dog", {.matchCase = true}, {}, "dog Cat CAT", "Replaced 1"},
        {"whole word",
         "cat concat cat. cats",
         "cat",
         "dog",
         {.wholeWord = true},
         {},
         "dog concat dog. cats",
         "Replaced 2"},
        {"back references",
         "width=10, height=20",
         "(\\w+)=(\\d+)",
         "\\2:\\1",
         {.regex = true},
         {},
         "10:width, 20:height",
         "Replaced 2"},
        {"regex, whole word",
         "ab abc xab ab",
         "a.",
         "X",
         {.wholeWord = true, .regex = true},
         {},
         "X abc xab X",
         "Replaced 2"},
        {"regex, match case",
         "Ab ab AB",
         "a(b)",
         "[\\1]",
         {.matchCase = true, .regex = true},
         {},
         "Ab [b] AB",
         "Replaced 1"},
        {"empty matches", "one\ntwo\n", "^", "> ", {.regex = true}, {}, "> one\n> two\n> ", "Replaced 3"},
        {"every kind of line end",
         "one\r\ntwo\rthree\n",
         "(\\w+)$",
         "<\\1>",
         {.regex = true},
         {},
         "<one>\r\n<two>\r<three>\n",
         "Replaced 3"},
        {"in selection", "a a a a a", "a", "bb", {.inSelection = true}, {2, 5}, "a bb bb a a", "Replaced 2"},
        {"in an empty selection", "a a", "a", "b", {.inSelection = true}, {1, 1}, "a a", "Not found"},
        {"replacement holds the match", "aaa", "a", "aa", {}, {}, "aaaaaa", "Replaced 3"},
        {"letters outside ASCII",
         "\xC3\x84pfel und \xC3\xA4pfel",
         "\xC3\xA4pfel",
         "Birnen",
         {},
         {},
         "Birnen und Birnen",
         "Replaced 2"},
        {"no match", "abc", "z", "y", {}, {}, "abc", "Not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.text);
        ink.ShowReplaceBar();
        Ask(c.find, c.replacement, c.options);
        // Set after the bar is opened, because opening takes a selection as the text to find.
        // Cases without a range get an empty selection at 0, which must not limit the replacing
        // when the box is off.
        Send(Sci::SCI_SETSEL, c.selection.first, c.selection.second);
        QTest::mouseClick(bar().ReplaceAllButton(), Qt::LeftButton);
        EXPECT_EQ(EditorText(), c.expected);
        EXPECT_EQ(DocumentText(), c.expected);
        EXPECT_EQ(bar().Status(), c.status);
    }
    // The selection still covers what was replaced in it, so it can be worked on again.
    Show("x a a x");
    Ask("a", "bbb", {.inSelection = true});
    Send(Sci::SCI_SETSEL, 2, 5);
    bar().ReplaceAll();
    // Two matches grow from one byte to three, so the end moves from 5 to 5 + 2 * 2 = 9 while the
    // start stays at 2.
    EXPECT_EQ(Selection(), (Range{2, 9}));
}

TEST_F(ReplaceBarTest, OneUndoTakesBackAWholeReplaceAll) {
    std::string text;
    for (int n = 0; n < 200; ++n)
        text += "item " + std::to_string(n) + ";\n";
    Show(text);
    ink.ShowReplaceBar();
    Ask("item (\\d+)", "entry[\\1]", {.regex = true});
    bar().ReplaceAll();
    EXPECT_EQ(bar().Status(), "Replaced 200");
    // Each of the first two lines has 9 characters, with one line end between them: 9 + 1 + 9 =
    // 19.
    EXPECT_EQ(EditorText().substr(0, 19), "entry[0];\nentry[1];");

    Send(Sci::SCI_UNDO);
    EXPECT_EQ(EditorText(), text);
    EXPECT_EQ(DocumentText(), text);
    // Nothing is left to undo, so the 200 replacements formed a single step and loading the text
    // in Show added none of its own.
    EXPECT_FALSE(Send(Sci::SCI_CANUNDO));
    Send(Sci::SCI_REDO);
    EXPECT_EQ(DocumentText().substr(0, 19), "entry[0];\nentry[1];");
}

// Replace changes the selection only if it is a match, then selects the next one. Each "one"
// replaced by "1" shortens the text by two, so the second match moves from 8 to 6 and the third
// from 16 to 12.
TEST_F(ReplaceBarTest, ReplaceChangesTheShownMatchAndGoesOnToTheNext) {
    Show("one two one two one");
    ink.ShowReplaceBar();
    Ask("ONE", "1");
    // Nothing is selected yet: the first press only finds.
    const std::pair<std::string, Range> steps[] = {
        {"one two one two one", {0, 3}},
        {"1 two one two one", {6, 9}},
        {"1 two 1 two one", {12, 15}},
        {"1 two 1 two 1", {13, 13}},  // no match left: the caret stays after the last replacement
    };
    for (const auto& [text, selection] : steps) {
        QTest::mouseClick(bar().ReplaceButton(), Qt::LeftButton);
        EXPECT_EQ(EditorText(), text);
        EXPECT_EQ(Selection(), selection);
    }
    EXPECT_EQ(bar().Status(), "Not found");
    EXPECT_EQ(DocumentText(), "1 two 1 two 1");

    // With a regular expression the replacement takes the match's groups; a selection that is no match
    // is left alone and the next match is found, wrapping round to the top.
    Show("f(a, b); g(c, d);");
    Ask("(\\w)\\((\\w), (\\w)\\)", "\\1(\\3, \\2)", {.regex = true});
    // Selects "f(a,", which is only part of a match. The search goes on from there, so g(c, d) at
    // 9 to 16 comes first. The second press swaps it and wraps to f(a, b), which the third press
    // swaps. A swapped call still matches the pattern, so the number of presses matters.
    Send(Sci::SCI_SETSEL, 0, 4);
    bar().Replace();
    EXPECT_EQ(Selection(), (Range{9, 16}));
    bar().Replace();
    bar().Replace();
    EXPECT_EQ(EditorText(), "f(b, a); g(d, c);");
}

TEST_F(ReplaceBarTest, FindNextFollowsTheOptionsAndWrapsRound) {
    Show("Word word sword WORD");
    ink.ShowReplaceBar();
    struct Case {
        const char* name;
        QString find;
        Options options;
        std::vector<Range> found;  // from the top, press by press
    };
    // The first three lists go one press past the last match to show the wrap. Matches are at 0,
    // 5, 11 inside "sword", and 16; whole word skips 11 and match case leaves just 5 and 11.
    const Case cases[] = {
        {"any case", "word", {}, {{0, 4}, {5, 9}, {11, 15}, {16, 20}, {0, 4}}},
        {"match case", "word", {.matchCase = true}, {{5, 9}, {11, 15}, {5, 9}}},
        {"whole word", "word", {.wholeWord = true}, {{0, 4}, {5, 9}, {16, 20}, {0, 4}}},
        {"regex", "w.rd\\b", {.regex = true}, {{0, 4}, {5, 9}, {11, 15}, {16, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(Sci::SCI_SETSEL, 0, 0);
        Ask(c.find, QString(), c.options);
        for (const Range& expected : c.found) {
            bar().FindNext();
            EXPECT_EQ(Selection(), expected);
            EXPECT_EQ(bar().Status(), "");
        }
    }
    Ask("pen", QString());
    bar().FindNext();
    EXPECT_EQ(bar().Status(), "Not found");
    // This is the match the regex case ended on, as that list stops before wrapping. A failed
    // search leaves the selection where it was, so adding or reordering cases changes this range.
    EXPECT_EQ(Selection(), (Range{16, 20}));
    EXPECT_TRUE(platform.boxes.empty());  // the bar says so itself, in no message box
}

TEST_F(ReplaceBarTest, AnInvalidPatternIsReportedAndChangesNothing) {
    const std::string text = "keep (this) [text]";
    Show(text);
    ink.ShowReplaceBar();
    // Each pattern breaks in its own way: an open group, an open character class, a repeat with
    // nothing before it, and a range whose minimum is above its maximum.
    for (const QString pattern : {"(this", "[a-", "*x", "a{2,1}"}) {
        SCOPED_TRACE(pattern.toStdString());
        Ask(pattern, "y", {.regex = true});
        // A selection that is not empty makes it visible if a button moves the caret or replaces
        // the selected word despite the error.
        Send(Sci::SCI_SETSEL, 0, 4);
        for (QPushButton* button :
             {bar().FindNextButton(), bar().ReplaceButton(), bar().ReplaceAllButton()}) {
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(bar().Status(), "Invalid regular expression");
        }
        EXPECT_EQ(EditorText(), text);
        EXPECT_EQ(Selection(), (Range{0, 4}));
    }
    // The same text is a fine plain search.
    Ask("(this", "(that");
    // Ask's default options have clicked the regex box off again, so the parenthesis is now an
    // ordinary character.
    bar().ReplaceAll();
    EXPECT_EQ(EditorText(), "keep (that) [text]");
}

TEST_F(ReplaceBarTest, OpensWithTheSelectionToFindAndEscapeGivesTheKeyboardBack) {
    Show("first line\nsecond line\n");
    ink.activateWindow();
    // hasFocus is true only in the active window, so the focus checks below would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ink));
    ink.Editor()->setFocus();

    Send(Sci::SCI_SETSEL, 6, 10);  // "line"
    ink.ShowReplaceBar();
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().FindField()->text(), "line");
    // The whole field is selected, which is why the typing below replaces "line" instead of adding
    // to it.
    EXPECT_EQ(bar().FindField()->selectedText(), "line");
    EXPECT_TRUE(bar().FindField()->hasFocus());

    // Typed over, then Enter finds; Enter in Replace replaces.
    QTest::keyClicks(bar().FindField(), "second");
    EXPECT_EQ(bar().FindField()->text(), "second");
    QTest::keyClick(bar().FindField(), Qt::Key_Return);
    EXPECT_EQ(Selection(), (Range{11, 17}));
    QTest::keyClicks(bar().ReplaceField(), "2nd");
    // "second" is still selected from the search, so one press is enough to replace it.
    QTest::keyClick(bar().ReplaceField(), Qt::Key_Return);
    EXPECT_EQ(EditorText(), "first line\n2nd line\n");

    QTest::keyClick(bar().ReplaceField(), Qt::Key_Escape);
    EXPECT_FALSE(bar().isVisible());
    EXPECT_TRUE(ink.Editor()->hasFocus());

    // A selection over two lines is no text to find: the last search text comes instead.
    Send(Sci::SCI_SETSEL, 0, 15);
    // The range 0 to 15 crosses the line end at 10.
    ink.ShowReplaceBar();
    EXPECT_EQ(bar().FindField()->text(), "second");
    EXPECT_EQ(ink.SearchText(), "second");  // Find Next goes on with it
    QTest::mouseClick(bar().CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(bar().isVisible());
    EXPECT_TRUE(ink.Editor()->hasFocus());
}
}  // namespace
