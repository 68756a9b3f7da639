// Find, Find Next and Goto Line through the window's menu items and their shortcuts.
#include "MainWindowFixture.h"

#include "commands/LeadingNumber.h"
#include "components/editor/Inkwell.h"
#include "components/editor/ReplaceBar.h"

#include <QCheckBox>
#include <QLineEdit>

#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <functional>
#include <string>
#include <vector>

class EditorCommands : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        std::string text;
        for (int i = 1; i <= 50; ++i)
            text += "line " + std::to_string(i) + " needle\n";
        GiveTabFile(1, WriteFile("a.txt", text));
    }
    int CaretLine() const {
        int line = 0, index = 0;
        window->Inkwell1()->Editor()->getCursorPosition(&line, &index);
        // The editor counts lines from 0; adding 1 gives the numbers the user types and the ones
        // written in the text.
        return line + 1;
    }
};

TEST_F(EditorCommands, FindAsksThenShowsTheFirstOccurrence) {
    platform.AnswerInputBox("line 7 ");
    window->Commands().Run("find");
    ASSERT_EQ(platform.inputs.size(), 1u);
    EXPECT_EQ(platform.inputs[0].prompt, QStringLiteral("Text to find?"));
    EXPECT_EQ(platform.inputs[0].title, QString());
    // The blank at the end is kept: the search text is what was typed, untrimmed.
    EXPECT_EQ(window->Inkwell1()->SearchText(), QStringLiteral("line 7 "));
    EXPECT_EQ(CaretLine(), 7);
    window->Commands().Run("find-next");  // asks nothing, wraps round to the same line
    EXPECT_EQ(platform.inputs.size(), 1u);
    EXPECT_EQ(CaretLine(), 7);
}

TEST_F(EditorCommands, FindWithNothingOrBlanks) {
    // Starts with a search text in place, so the test can see that a cancelled question and an
    // empty answer both leave it alone.
    window->Inkwell1()->SetSearchText("needle");
    platform.AnswerInputBox("", false);  // cancelled
    platform.AnswerInputBox("");         // left empty
    window->Commands().Run("find");
    window->Commands().Run("find");
    EXPECT_EQ(window->Inkwell1()->SearchText(), QStringLiteral("needle"));
    // Blanks are a search text like any other, and they replace the old one even though no line
    // has three blanks in a row.
    platform.AnswerInputBox("   ");
    window->Commands().Run("find");
    EXPECT_EQ(window->Inkwell1()->SearchText(), QStringLiteral("   "));
}

TEST_F(EditorCommands, GotoLineReadsTheLeadingNumberAndClamps) {
    struct Case {
        QString answer;
        int line;
    } cases[] = {{"12", 12}, {"30 please", 30}, {"999", 51}, {"x", 1}};
    for (const Case& c : cases) {
        platform.AnswerInputBox(c.answer);
        window->Commands().Run("goto-line");
        EXPECT_EQ(CaretLine(), c.line) << c.answer.toStdString();
    }
    EXPECT_EQ(platform.inputs.back().prompt, QStringLiteral("What line number would you like to goto?"));
    EXPECT_EQ(platform.inputs.back().title, QStringLiteral("Line #?"));
    // Blanks before the digits are not skipped, so nothing is read and the answer is 0. A number
    // too long for 64 bits stops at the largest value instead of overflowing.
    EXPECT_EQ(LeadingNumber("  5"), 0);
    EXPECT_EQ(LeadingNumber("99999999999999999999999"), std::numeric_limits<int64_t>::max());
}

TEST_F(EditorCommands, HiddenItemsShortcutsReachTheirCommands) {
    window->activateWindow();
    platform.AnswerInputBox("20");
    QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(CaretLine(), 20);
    platform.AnswerInputBox("line 3 ");
    QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(CaretLine(), 3);
    // One question for each key: neither shortcut ran its command twice.
    EXPECT_EQ(platform.inputs.size(), 2u);
}

TEST_F(EditorCommands, CtrlHInTheTextOpensTheReplaceBar) {
    window->activateWindow();
    // A widget has the keyboard focus only in an active window, so the hasFocus checks below need
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QsciScintilla* editor = window->Inkwell1()->Editor();
    editor->setFocus();
    const std::string before = window->Tabs().Document(1).Text()->Content().Text();
    // The bar takes its Find field from the search text, which is checked once it is open.
    window->Inkwell1()->SetSearchText("needle");

    // A hidden item, as Find is; the editor must not take its key for itself (as a backspace, say).
    EXPECT_FALSE(window->Commands().Action("replace")->isVisible());
    QTest::keyClick(editor, Qt::Key_H, Qt::ControlModifier);
    ReplaceBar* bar = window->Inkwell1()->Replacer();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->FindField()->hasFocus());
    EXPECT_EQ(bar->FindField()->text(), "needle");
    // Had the editor acted on the key as well, the text would differ by now.
    EXPECT_EQ(window->Tabs().Document(1).Text()->Content().Text(), before);

    bar->ReplaceField()->setText("pin");
    bar->ReplaceAll();
    EXPECT_EQ(bar->Status(), "Replaced 50");
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Tabs().Document(1).Text()->Content().Text().substr(0, 22), "line 1 pin\nline 2 pin\n");
    QTest::keyClick(bar->FindField(), Qt::Key_Escape);
    EXPECT_TRUE(editor->hasFocus());
    // A single undo must bring back all 50 needles: Replace All is one step for the user, not one
    // for each hit.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Tabs().Document(1).Text()->Content().Text(), before);
}

TEST_F(EditorCommands, EchoTabsAndRefreshColorsChangeNothing) {
    // Makes the text differ from the file, so a command that quietly loaded the file again would
    // be caught too.
    Type("x");
    const std::string before = window->Tabs().Document(1).Text()->Content().Text();
    window->Commands().Run("echo-tabs");
    window->Commands().Run("refresh-colors");
    EXPECT_EQ(window->Tabs().Document(1).Text()->Content().Text(), before);
    EXPECT_TRUE(platform.boxes.empty());
}

// A find through a large text goes through the window's runner, as transfers do (the real one shows the
// progress window and turns Cancel into a progress that answers false); this one scripts the answer.
class LongFind : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // Runs the work at once on the calling thread and notes its label, so a search is over
        // when the command returns. The work's progress reads cancel afresh at each call, so a
        // test can switch it between searches.
        platform.runWork = [this](QWidget*, const QString& label, const LongWork& work) {
            labels.push_back(label.toStdString());
            work([this](uint64_t, uint64_t) { return !cancel; });
        };
        Start();
        // Past one slice of the search, and its only "needle" on the last line.
        std::string text;
        // The running size in each line makes the lines differ, and "straw" comes once in each,
        // which the Replace All test counts on.
        while (text.size() < 6'000'000)
            text += "<p>hay, straw and more hay " + std::to_string(text.size()) + "</p>\n";
        GiveTabFile(1, WriteFile("big.html", text + "the NEEDLE at last"));
        editor = window->Inkwell1()->Editor();
    }
    long Selected(unsigned int message) const { return editor->SendScintilla(message); }
    // Where the needle starts: the text ends in "NEEDLE at last".
    long Needle() const { return Selected(QsciScintillaBase::SCI_GETLENGTH) - 14; }

    std::vector<std::string> labels;
    bool cancel = false;
    QsciScintilla* editor = nullptr;
};

TEST_F(LongFind, FindsOnTheLastLineAndSaysWhenAWordIsMissing) {
    platform.AnswerInputBox("needle");
    window->Commands().Run("find");
    // The typed "needle" finds "NEEDLE", so case is ignored. The hit starts 14 bytes before the
    // end, the length of "NEEDLE at last", and is 6 bytes long.
    EXPECT_EQ(Selected(QsciScintillaBase::SCI_GETSELECTIONSTART), Needle());
    EXPECT_EQ(Selected(QsciScintillaBase::SCI_GETSELECTIONEND), Needle() + 6);
    // One label means one run of the runner for the whole search, however many slices it takes.
    EXPECT_EQ(labels, std::vector<std::string>{"Finding \"needle\""});

    platform.AnswerInputBox("zebra");
    window->Commands().Run("find");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("Cannot find \"zebra\"."));
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Kestrow_Penwick"));
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(Selected(QsciScintillaBase::SCI_GETSELECTIONSTART), Needle()) << "the selection stays";
}

TEST_F(LongFind, CancelStopsTheSearchWithoutAWordAndLeavesTheCaret) {
    // A selection away from the start of the text: a search that moved the caret, or put it back
    // to 0, would show in the checks below.
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, 5, 10);
    cancel = true;
    platform.AnswerInputBox("needle");
    window->Commands().Run("find");
    EXPECT_EQ(labels.size(), 1u);
    EXPECT_TRUE(platform.boxes.empty()) << "cancelled is not missing";
    EXPECT_EQ(Selected(QsciScintillaBase::SCI_GETSELECTIONSTART), 5);
    EXPECT_EQ(Selected(QsciScintillaBase::SCI_GETSELECTIONEND), 10);

    cancel = false;  // F3 searches again, all the way
    // The cancelled search still left "needle" as the search text, so Find Next needs no question.
    window->Commands().Run("find-next");
    EXPECT_EQ(Selected(QsciScintillaBase::SCI_GETSELECTIONSTART), Needle());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(LongFind, TheReplaceBarSearchesThroughTheRunnerAndCancelChangesNothing) {
    window->Commands().Run("replace");
    ReplaceBar* bar = window->Inkwell1()->Replacer();
    const std::string before = window->Tabs().Document(1).Text()->Content().Text();
    long lines = 0;
    // Counts the hits in the text itself, so the expected number follows from however many lines
    // SetUp wrote. Each "straw" is followed by " and", so the count serves both cases.
    for (size_t at = before.find("straw"); at != std::string::npos; at = before.find("straw", at + 1))
        ++lines;
    // The second case puts the captured word back: "straw and" becomes "straw or". "straw" alone
    // is therefore still in the text, and the text to look for as gone is "straw and".
    struct Case {
        QString find, replacement;
        bool regex;
        std::string gone;  // after Replace All
    } cases[] = {{"straw", "reed", false, "straw"}, {"(straw) and", "\\1 or", true, "straw and"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find.toStdString());
        bar->FindField()->setText(c.find);
        bar->ReplaceField()->setText(c.replacement);
        bar->RegexBox()->setChecked(c.regex);
        labels.clear();
        // Each case is cancelled first and then run to its end, so the full replacement also shows
        // that a cancelled one leaves nothing behind that hinders the next.
        cancel = true;
        bar->ReplaceAll();
        EXPECT_EQ(labels, std::vector<std::string>{"Finding \"" + c.find.toStdString() + "\""});
        EXPECT_EQ(bar->Status(), QString());
        // This holds in the second case as well, because the undo that ends the first goes all the
        // way back to the start of the history.
        EXPECT_FALSE(editor->SendScintilla(QsciScintillaBase::SCI_CANUNDO))
            << "cancelled, nothing was replaced";

        cancel = false;
        bar->ReplaceAll();
        EXPECT_EQ(bar->Status(), QStringLiteral("Replaced %1").arg(lines));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->Tabs().Document(1).Text()->Content().Text().find(c.gone), std::string::npos);
        // One undo takes back every replacement, thousands of lines at once, and the text must
        // match the original byte for byte.
        editor->SendScintilla(QsciScintillaBase::SCI_UNDO);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->Tabs().Document(1).Text()->Content().Text(), before);
    }
    // A regular expression is looked for through the runner too, and found on the last line.
    bar->FindField()->setText("NEEDLE at (\\w+)$");
    // The regex box is still ticked and cancel still false from the last case. The $ ties the
    // match to the line's end, so it covers all 14 bytes of "NEEDLE at last", not just the word.
    bar->FindNext();
    EXPECT_EQ(Selected(QsciScintillaBase::SCI_GETSELECTIONSTART), Needle());
    EXPECT_EQ(Selected(QsciScintillaBase::SCI_GETSELECTIONEND), Needle() + 14);
}
