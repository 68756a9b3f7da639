// The question asked wherever a changed tab's text would be dropped: it names the tab, shows it, and
// Cancel leaves everything as it was.
#include "MainWindowFixture.h"

#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"

#include <QTest>
#include <Qsci/qsciscintilla.h>

// Closes tabs and exits the window while a tab holds unsaved text, with the user's answers
// scripted beforehand in platform. Each test makes its changed tabs, queues the answers, triggers
// the close, and then checks the recorded boxes, the tab set and the bytes on disk. Where it
// matters which tab was in front during the question, the onQuestion hook notes CurrentTab at that
// moment, because it can differ once the command has returned.
class SaveQuestion : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        window->activateWindow();
    }
    // Tab 1 on one.txt, changed; tab 2 on two.txt, unchanged and shown.
    void TwoTabs() {
        one = WriteFile("one.txt", "one\n");
        GiveTabFile(1, one);
        Type("edited ");
        window->Commands().Run("new-tab");
        GiveTabFile(2, WriteFile("two.txt", "two\n"));
    }
    QString ShownText() const { return window->Inkwell1()->Editor()->text(); }
    void PressCtrlW() {
        QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    // Full path of tab 1's file, empty until TwoTabs has run; the expected question text and the
    // disk checks both use it.
    std::string one;
};

TEST_F(SaveQuestion, YesNoAndCancelAtEveryPlaceATabsTextWouldBeDropped) {
    struct Place {
        const char* name;
        // Tab count expected after Yes or No; the Cancel branch doesn't read it and expects both
        // tabs still there.
        int tabsLeft;  // -1: the window closes
        std::function<void()> run;
    } places[] = {
        {"the tab's close button", 1, [this] { ClickClose(1); }},
        {"Ctrl+W on the tab", 1,
         [this] {
             window->SwitchToTab(1);
             PressCtrlW();
         }},
        {"Close Tab", 0, [this] { window->Commands().Run("close-all-tabs"); }},
        {"Exit", -1, [this] { window->Commands().Run("exit"); }},
        {"the window's close box", -1, [this] { window->close(); }},
    };
    for (const Place& place : places) {
        for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel}) {
            SCOPED_TRACE(testing::Message() << place.name << ", answer " << static_cast<int>(answer));
            // Every round needs its own window, since the one before may have closed it or its
            // tabs. The boxes are cleared too, so that the count of one below covers this round
            // alone.
            window.reset();
            platform.boxes.clear();
            Start();
            TwoTabs();
            // No tab here has number 0, so if the hook never ran the check for tab 1 would fail.
            int shownWhenAsked = 0;
            platform.onQuestion = [&](const QString&) { shownWhenAsked = window->CurrentTab(); };
            platform.AnswerMsgBox(answer);
            place.run();
            // Tab 2 is unchanged, so even the places that close both tabs ask just once.
            ASSERT_EQ(platform.boxes.size(), 1u);
            EXPECT_EQ(platform.boxes[0].text,
                      "Would you like to save your changes?\n\none.txt\n" + QString::fromStdString(one));
            EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesNoCancel);
            EXPECT_EQ(shownWhenAsked, 1);
            EXPECT_EQ(ReadFile(one), answer == MsgAnswer::Yes ? "edited one\n" : "one\n");
            if (answer == MsgAnswer::Cancel) {
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(window->TabCount(), 2);
                EXPECT_TRUE(window->Tabs().Document(1).IsChanged());
                EXPECT_EQ(Captions(), (QStringList{"one.txt", "two.txt"}));
                window->SwitchToTab(1);
                EXPECT_EQ(ShownText(), QStringLiteral("edited one\n"));
            } else if (place.tabsLeft < 0) {
                EXPECT_FALSE(window->isVisible());
            } else {
                EXPECT_EQ(window->TabCount(), place.tabsLeft);
            }
            // The hook refers to shownWhenAsked, which ends with this round, so it must be dropped
            // before then.
            platform.onQuestion = nullptr;
            EXPECT_TRUE(platform.ScriptUsedUp());
        }
    }
}

TEST_F(SaveQuestion, CancelAtTheSecondOfTwoQuestionsAtExitKeepsBothTabs) {
    TwoTabs();
    Type("also ");  // tab 2 changed too
    const std::string two = dir.filePath("two.txt").toStdString();
    QList<int> shown;
    platform.onQuestion = [&](const QString&) { shown << window->CurrentTab(); };
    // No to tab 2 must not drop its text at once: the Cancel for tab 1 comes later and has to
    // leave tab 2 open and changed as well.
    platform.AnswerMsgBox(MsgAnswer::No);
    platform.AnswerMsgBox(MsgAnswer::Cancel);
    window->Commands().Run("exit");
    EXPECT_EQ(shown, (QList<int>{2, 1}));  // the last first, each shown while asked about
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_EQ(window->CurrentTab(), 2);  // back where the user was
    EXPECT_EQ(ShownText(), QStringLiteral("also two\n"));
    EXPECT_TRUE(window->Tabs().Document(1).IsChanged());
    EXPECT_TRUE(window->Tabs().Document(2).IsChanged());
    EXPECT_EQ(ReadFile(two), "two\n");
    platform.onQuestion = nullptr;
}

TEST_F(SaveQuestion, ATabWithNoFileIsNamedByItsNumberAndYesAsksWhereToSaveIt) {
    Type("draft");
    // One key press uses up three answers in turn: the save question, the choice of where, and the
    // file dialog.
    platform.AnswerMsgBox(MsgAnswer::Yes);
    platform.AnswerChoice(0);  // on this computer
    const QString path = dir.filePath("draft.txt");
    platform.AnswerFileDialog(path);
    PressCtrlW();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "Would you like to save your changes?\n\nuntitled (tab 1), which has no file yet");
    EXPECT_EQ(ReadFile(path.toStdString()), "draft");
    EXPECT_EQ(window->TabCount(), 0);
    EXPECT_TRUE(platform.ScriptUsedUp());
}
