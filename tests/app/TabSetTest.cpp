// The tab set through the real window, strip and editor.
#include "MainWindowFixture.h"

#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"

#include <QDir>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <fstream>

namespace {
// Runs the window's tab commands, strip clicks and keys, and checks that the tab set, the strip,
// the editor and the files on disk agree afterwards. Most tests start from ThreeFiles, whose texts
// begin with different words, so the first line shown tells which document the editor holds. Tabs
// are numbered from 1 and renumbered when one to their left closes, so a number used after a close
// may mean another document. One editor serves all the tabs, which is why several tests follow the
// caret across switches.
const QString kSaveQuestion = QStringLiteral("Would you like to save your changes?");

// Numbers the lines from 1, each ended by a newline: Lines(2, "one") gives "one 1\none 2\n". Line
// n therefore holds the number n, and 200 lines leave room for the caret jumps in the tests.
std::string Lines(int count, const std::string& word) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += word + " " + std::to_string(i) + "\n";
    return text;
}
}  // namespace

class TabSetWindow : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
    }
    // Three tabs on files one.txt, two.txt, three.txt; tab 3 current.
    void ThreeFiles() {
        GiveTabFile(1, WriteFile("one.txt", Lines(200, "one")));
        window->Commands().Run("new-tab");
        GiveTabFile(2, WriteFile("two.txt", Lines(200, "two")));
        window->Commands().Run("new-tab");
        GiveTabFile(3, WriteFile("three.txt", Lines(200, "three")));
    }
    QString ShownText() const { return window->Inkwell1()->Editor()->text(); }
    int CaretLine() const {
        int line = 0, index = 0;
        window->Inkwell1()->Editor()->getCursorPosition(&line, &index);
        // QScintilla counts lines from 0, while GotoLine counts from 1, so one is added to make
        // the two comparable.
        return line + 1;
    }
};

TEST_F(TabSetWindow, StartsWithOneUnchangedTabCaptionedByItsNewFile) {
    EXPECT_EQ(window->TabCount(), 1);
    EXPECT_EQ(window->CurrentTab(), 1);
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());
    EXPECT_TRUE(window->Tabs().Document(1).IsBlank());
    // One caption that is empty, not an empty list: the tab is on the strip but has no file name
    // yet.
    EXPECT_EQ(Captions(), QStringList{QString()});
    EXPECT_TRUE(window->Tabs1()->isVisible());
    EXPECT_TRUE(window->Inkwell1()->isVisible());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(TabSetWindow, NewTabAppendsAndKeepsTheLeftTabsViewState) {
    GiveTabFile(1, WriteFile("one.txt", Lines(200, "one")));
    window->Inkwell1()->GotoLine(150);
    int32_t state[4];
    // Read before the new tab is made, because afterwards the editor shows the new document and
    // its view state is no longer tab 1's.
    window->Inkwell1()->GetViewState(state[0], state[1], state[2], state[3]);
    window->Commands().Run("new-tab");
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_EQ(window->CurrentTab(), 2);
    EXPECT_EQ(window->Tabs1()->SelectedTab(), 2);
    EXPECT_EQ(window->Tabs1()->NewTabNumber(), 2);
    EXPECT_EQ(ShownText(), QString());
    EXPECT_EQ(window->Tabs().Document(1).Place(),
              (std::array<int32_t, 4>{state[0], state[1], state[2], state[3]}));
}

TEST_F(TabSetWindow, SelectingATabShowsItsTextAtItsLastViewState) {
    ThreeFiles();
    window->Inkwell1()->GotoLine(120);  // tab 3
    ClickTab(1);
    window->Inkwell1()->GotoLine(40);
    window->Commands().Run("new-tab");  // saves tab 1's state at line 40
    ClickTab(1);
    EXPECT_TRUE(ShownText().startsWith(QStringLiteral("one 1\n")));
    EXPECT_EQ(CaretLine(), 40);
    ClickTab(3);
    EXPECT_TRUE(ShownText().startsWith(QStringLiteral("three 1\n")));
    // Leaving a tab keeps where its caret was, whatever made it current before.
    EXPECT_EQ(CaretLine(), 120);
}

// Showing the tab that is already shown (a tab key with one tab, Save All Tabs) moves nothing.
TEST_F(TabSetWindow, ShowingTheShownTabAgainKeepsTheCaret) {
    GiveTabFile(1, WriteFile("one.txt", Lines(200, "one")));
    window->activateWindow();
    window->Inkwell1()->GotoLine(150);
    QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(CaretLine(), 150);
    window->Inkwell1()->GotoLine(90);
    // Makes the tab changed, so that Save All Tabs has something to write; the last check shows
    // that it did.
    Type("x");
    window->Commands().Run("save-all");
    EXPECT_EQ(CaretLine(), 90);
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());
}

TEST_F(TabSetWindow, ClosingATabLeftOfAtOrRightOfTheCurrentOne) {
    // current is the tab in front before the close and closed the one whose button is clicked.
    // expectedCurrent is a number after renumbering: with 2 in front and 1 closed, two.txt becomes
    // tab 1 and stays shown.
    struct Case {
        int current, closed;
        int expectedCurrent;
        QString shownStart;
    } cases[] = {
        {2, 1, 1, "two 1"},    // left of the current: the same document stays on screen
        {2, 2, 2, "three 1"},  // the current: the tab that takes its number
        {2, 3, 2, "two 1"},    // right of the current
        {3, 3, 2, "two 1"},    // the last, current: the new last tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " closed " << c.closed);
        // Closes from the highest number down until no tab is left, so that ThreeFiles, which puts
        // its first file in tab 1, starts each case from one new tab.
        while (window->TabCount() > 0)
            window->CloseTab(window->TabCount(), false);
        window->Commands().Run("new-tab");
        ThreeFiles();
        ClickTab(c.current);
        window->Inkwell1()->GotoLine(77);
        window->SaveViewState(c.current);
        ClickClose(c.closed);
        EXPECT_EQ(window->TabCount(), 2);
        EXPECT_EQ(window->Tabs1()->TabButtonCount(), 2);
        EXPECT_EQ(window->CurrentTab(), c.expectedCurrent);
        EXPECT_EQ(window->Tabs1()->SelectedTab(), c.expectedCurrent);
        EXPECT_TRUE(ShownText().startsWith(c.shownStart)) << ShownText().left(20).toStdString();
        if (c.closed < c.current) {
            EXPECT_EQ(CaretLine(), 77);
        }
    }
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(TabSetWindow, TheSaveQuestionSavesOnYesAndDiscardsOnNo) {
    ThreeFiles();
    ClickTab(2);
    Type("edited ");
    EXPECT_TRUE(window->Tabs().Document(2).IsChanged());
    EXPECT_TRUE(window->Tabs1()->Marker(2));
    const std::string two = dir.filePath("two.txt").toStdString();

    platform.AnswerMsgBox(MsgAnswer::No);
    ClickClose(2);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, kSaveQuestion + "\n\ntwo.txt\n" + QString::fromStdString(two));
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Save?"));
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(ReadFile(two), Lines(200, "two"));
    EXPECT_EQ(window->TabCount(), 2);

    // The tab that moved into number 2 keeps its own file and changes.
    ClickTab(2);
    // three.txt is now tab 2. Typing here and answering Yes must write to three.txt, which would
    // fail if the file or the changed state had stayed behind with the number.
    Type("more ");
    platform.AnswerMsgBox(MsgAnswer::Yes);
    ClickClose(2);
    EXPECT_EQ(ReadFile(dir.filePath("three.txt").toStdString()), "more " + Lines(200, "three"));
    // Exactly one pair for the whole test: the close answered No writes nothing and leaves the
    // pointer alone, and only the save after Yes shows the hourglass.
    EXPECT_EQ(platform.pointerChanges,
              (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
    EXPECT_TRUE(platform.ScriptUsedUp());
}

TEST_F(TabSetWindow, CloseTabAsksForTheLastChangedTabFirst) {
    ThreeFiles();
    for (int n = 1; n <= 3; ++n) {
        ClickTab(n);
        Type("x");
    }
    // Yes to the first question only: it must be tab 3's.
    platform.AnswerMsgBox(MsgAnswer::Yes);
    platform.AnswerMsgBox(MsgAnswer::No);
    platform.AnswerMsgBox(MsgAnswer::No);
    window->Commands().Run("close-all-tabs");
    ASSERT_EQ(platform.boxes.size(), 3u);
    // Box i belongs to tab 3 - i, so the names run three, two, one.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(
            platform.boxes[i].text.startsWith(kSaveQuestion + "\n\n" + QStringList{"three", "two", "one"}[i]))
            << platform.boxes[i].text.toStdString();
    EXPECT_EQ(ReadFile(dir.filePath("three.txt").toStdString()), "x" + Lines(200, "three"));
    EXPECT_EQ(ReadFile(dir.filePath("two.txt").toStdString()), Lines(200, "two"));
    EXPECT_EQ(window->TabCount(), 0);
}

TEST_F(TabSetWindow, NoTabLeftHidesStripAndEditorUntilNewTab) {
    GiveTabFile(1, WriteFile("one.txt", "one\n"));
    // The status text must hold something first, or finding it empty after the close would prove
    // nothing.
    EXPECT_FALSE(window->StatusText().isEmpty());
    ClickClose(1);
    EXPECT_EQ(window->TabCount(), 0);
    EXPECT_EQ(window->CurrentTab(), 0);
    EXPECT_FALSE(window->Tabs1()->isVisible());
    EXPECT_FALSE(window->Inkwell1()->isVisible());
    EXPECT_EQ(window->StatusText(), QString());
    // The command has to work from an empty set as well, where CurrentTab is 0 and there is no tab
    // to leave.
    window->Commands().Run("new-tab");
    EXPECT_EQ(window->TabCount(), 1);
    EXPECT_TRUE(window->Tabs1()->isVisible());
    EXPECT_TRUE(window->Inkwell1()->isVisible());
    EXPECT_EQ(ShownText(), QString());
}

TEST_F(TabSetWindow, NumbersOutsideTheTabSet) {
    ThreeFiles();
    window->CloseTab(9, false);
    EXPECT_EQ(window->TabCount(), 3);
    window->SwitchToTab(9);
    EXPECT_EQ(window->CurrentTab(), 3);
    // Unlike 9, which is ignored, 0 empties the editor but leaves tab 3 current. The emptied
    // editor must not be taken for an edit: the document still holds all its 200 lines.
    window->SwitchToTab(0);
    EXPECT_EQ(window->CurrentTab(), 3);
    EXPECT_EQ(ShownText(), QString());
    EXPECT_EQ(window->Tabs().Document(3).Text()->Content().Text(), Lines(200, "three"));

    QString caption;
    window->Tabs1_TabCaptionNeeded(4, caption);
    EXPECT_EQ(caption, QStringLiteral("Tab 4"));
    window->Tabs1_TabCaptionNeeded(2, caption);
    EXPECT_EQ(caption, QStringLiteral("two.txt"));
    // A start value that is neither 0 nor 1 shows that a query for a tab that isn't there leaves
    // the argument untouched.
    int16_t modified = 7;
    window->Tabs1_TabModifiedQuery(4, modified);
    EXPECT_EQ(modified, 7);
}

TEST_F(TabSetWindow, AStripSelectionDuringASwitchIsIgnored) {
    ThreeFiles();
    int nested = 0;
    // The strip asks for captions while the switch runs; a selection arriving then must not switch.
    QObject::connect(window->Tabs1(), &Tabs::TabCaptionNeeded, window.get(), [&](int, QString&) {
        // Only the first caption request emits the selection; if handling it led to more requests,
        // emitting each time could recurse without end.
        if (nested++ == 0) emit window->Tabs1()->TabSelected(1);
    });
    window->SwitchToTab(2);
    EXPECT_EQ(window->CurrentTab(), 2);
    // Without this the test could pass with no selection ever sent during the switch.
    EXPECT_GT(nested, 0);
}

TEST_F(TabSetWindow, TypingKeepsTheDocumentInStepAndMarksTheTab) {
    GiveTabFile(1, WriteFile("crlf.txt", "alpha\r\nbeta\r\n"));
    window->Inkwell1()->GotoLine(2);
    Type("new ");
    EXPECT_EQ(window->Tabs().Document(1).Text()->Content().Text(), "alpha\r\nnew beta\r\n");
    EXPECT_TRUE(window->Tabs().Document(1).IsChanged());
    EXPECT_TRUE(window->Tabs1()->Marker(1));
}

TEST_F(TabSetWindow, AFailedSaveOnCloseKeepsTheTab) {
    const std::string path = dir.filePath("sub/one.txt").toStdString();
    QDir(dir.path()).mkdir("sub");
    // The folder has to exist by now, as ofstream doesn't create one. The unnamed stream closes at
    // the end of this statement, so the bytes are written before the tab takes the file.
    std::ofstream(path) << "one\n";
    GiveTabFile(1, path);
    Type("changed ");
    // With its folder gone the file can't be written, so the Yes below leads to a failed save.
    QDir(dir.filePath("sub")).removeRecursively();
    platform.AnswerMsgBox(MsgAnswer::Yes);
    ClickClose(1);
    EXPECT_EQ(window->TabCount(), 1);
    EXPECT_EQ(window->Tabs1()->TabButtonCount(), 1);
    // Box 0 is the save question and box 1 the message about the failed write, which must name the
    // file.
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].title, Platform::AppTitle());
    EXPECT_TRUE(platform.boxes[1].text.contains(QStringLiteral("one.txt")))
        << platform.boxes[1].text.toStdString();
    EXPECT_TRUE(window->Tabs().Document(1).IsChanged());
}

TEST_F(TabSetWindow, CtrlTabCtrlShiftTabAndCtrlPageKeysStepThroughTheTabs) {
    ThreeFiles();
    window->activateWindow();
    QWidget* editor = window->Inkwell1()->Editor();
    // Each step starts from the tab the one before left in front. From tab 3 the path is 1, 2, 1,
    // 3, 2, 1, which wraps once in each direction. Shift+Tab can reach a Qt widget as Key_Backtab
    // or as Key_Tab with Shift, so both forms must step back.
    struct Step {
        QKeyCombination key;
        int current;
    } steps[] = {{Qt::CTRL | Qt::Key_Tab, 1},  // from the last tab round to the first
                 {Qt::CTRL | Qt::Key_PageDown, 2},
                 {Qt::CTRL | Qt::Key_PageUp, 1},
                 {Qt::CTRL | Qt::Key_PageUp, 3},
                 {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, 2},
                 {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, 1}};
    for (const Step& s : steps) {
        QTest::keyClick(editor, s.key.key(), s.key.keyboardModifiers());
        EXPECT_EQ(window->CurrentTab(), s.current);
    }
    EXPECT_TRUE(ShownText().startsWith(QStringLiteral("one 1\n")));
}
