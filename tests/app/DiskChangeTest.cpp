// A local tab's file changed on disk by another program: a tab without unsaved changes reloads, one with
// changes shows the bar over the editor, a save over a changed file asks first, and a file deleted or
// moved away is said so and made again by the next save.
#include "MainWindowFixture.h"

#include "components/editor/DiskChangeBar.h"
#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"

#include <QPushButton>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <filesystem>

// The window starts with one empty tab, number 1, and Open leaves that alone, so the first file a
// test opens is tab 2, the number the tests hand to Document and ClickTab.
class DiskChange : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
    }
    // Opens the file with Open From Network, in a tab of its own; answers its path.
    std::string Open(const std::string& name, const std::string& bytes) {
        const std::string path = WriteFile(name, bytes);
        // The answer is set up before the command runs, because the command asks for its file
        // while it runs.
        platform.AnswerFileDialog(QString::fromStdString(path));
        window->Commands().Run("open-from-network");
        return path;
    }
    // The user works in another program for a while, then comes back to Penwick.
    void ComeBack() {
        // Another window has to become active first; otherwise activating the main window again
        // would be no change, and there would be no coming back for it to notice.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Lets work that the activation queued finish, so that the tests can look at the text, the
        // bar and the boxes right after this call.
        QCoreApplication::processEvents();
    }
    void Save() {
        window->Commands().Run("save");
        QCoreApplication::processEvents();
    }
    QString Shown() const { return window->Inkwell1()->Editor()->text(); }
    DiskChangeBar& Bar() const { return *window->Inkwell1()->DiskBar(); }
    // Asks whether the bar would show if the window did, so the answer does not depend on the
    // window itself being on screen.
    bool BarShown() const { return Bar().isVisibleTo(window.get()); }
};

namespace {
std::string Lines(const std::string& first, int count) {
    std::string text = first + "\n";
    for (int n = 1; n < count; ++n)
        text += "line " + std::to_string(n) + "\n";
    return text;
}
}  // namespace

TEST_F(DiskChange, ACleanTabReloadsWhenPenwickComesBackKeepingCaretAndScroll) {
    const std::string path = Open("page.html", Lines("<p>old</p>", 300));
    QsciScintilla& editor = *window->Inkwell1()->Editor();
    editor.setCursorPosition(120, 3);
    editor.setFirstVisibleLine(110);
    WriteFile("page.html", Lines("<p>rewritten by git checkout</p>", 300));

    ComeBack();
    EXPECT_TRUE(Shown().startsWith(QStringLiteral("<p>rewritten by git checkout</p>\n")));
    // A reload must leave the tab clean; were it marked as changed, the next change on disk would
    // bring the bar instead of a reload.
    EXPECT_FALSE(window->Tabs().Document(2).IsChanged());
    int line = 0, column = 0;
    editor.getCursorPosition(&line, &column);
    EXPECT_EQ(line, 120);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(editor.firstVisibleLine(), 110);
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("page.html changed on disk and was reloaded.")))
        << window->StatusText().toStdString();
    EXPECT_FALSE(BarShown());
    EXPECT_TRUE(platform.boxes.empty());

    // Penwick's own save is no change by someone else.
    Type("x");
    // The save gives the file new contents on disk, so coming back would report a reload if the
    // tab still compared the file with what it had read earlier.
    Save();
    ComeBack();
    EXPECT_TRUE(platform.boxes.empty());
    // The status text did say "reloaded" a moment ago, so this holds only if that message has gone
    // and no new one has come.
    EXPECT_FALSE(window->StatusText().contains(QStringLiteral("reloaded")))
        << window->StatusText().toStdString();
    // The fourth character tells the versions apart: "r" of the rewritten text, where the old one
    // had "o". The save therefore wrote the reloaded text.
    EXPECT_EQ(ReadFile(path).substr(0, 4), "<p>r");
}

// The change on disk meets unsaved typing, so neither side may be overwritten: the editor keeps
// the typed text, the file keeps the other program's, and the bar offers the choice without a
// message box.
TEST_F(DiskChange, ATabWithChangesGetsTheBarOnlyWhileItIsShown) {
    const std::string path = Open("style.css", "p { }\n");
    Type("mine ");
    WriteFile("style.css", "p { color: red; }\n");
    ComeBack();
    EXPECT_EQ(Shown(), QStringLiteral("mine p { }\n"));  // the user's text is never replaced unasked
    ASSERT_TRUE(BarShown());
    EXPECT_EQ(Bar().Message(), QStringLiteral("style.css changed on disk."));
    EXPECT_TRUE(Bar().ReloadButton()->isVisibleTo(&Bar()));
    EXPECT_EQ(Bar().ReloadButton()->text(), QStringLiteral("&Reload"));
    EXPECT_EQ(Bar().KeepMineButton()->text(), QStringLiteral("&Keep mine"));
    EXPECT_TRUE(platform.boxes.empty());

    // The bar goes with the tab, not the window: the other tab hides it, and returning brings it
    // back because the change is still unsettled.
    ClickTab(1);
    EXPECT_FALSE(BarShown());
    ClickTab(2);
    EXPECT_TRUE(BarShown());
    EXPECT_EQ(ReadFile(path), "p { color: red; }\n");
}

TEST_F(DiskChange, SavingOverAFileChangedSinceItWasSavedAsksAndCancelWritesNothing) {
    const std::string path = Open("index.php", "<?php\n");
    Type("a");
    Save();  // Penwick's own write: no question
    ASSERT_TRUE(platform.boxes.empty());
    EXPECT_EQ(ReadFile(path), "a<?php\n");

    Type("b");
    // There is no ComeBack after this write, so the window has had no occasion to notice the
    // change; the save itself must compare the file with what was last written.
    WriteFile("index.php", "<?php // uploaded by someone else\n");
    platform.AnswerMsgBox(MsgAnswer::Cancel);
    Save();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              QString::fromStdString(path + " changed on disk since you opened it.\n\n"
                                            "Overwrite it with your version?"));
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesCancel);
    EXPECT_EQ(ReadFile(path), "<?php // uploaded by someone else\n");
    // Cancel must leave the tab unsaved, or the typed "b" could be lost later without a question.
    EXPECT_TRUE(window->Tabs().Document(2).IsChanged());
    EXPECT_TRUE(BarShown());  // the save noticed it

    // Cancel settled nothing, so the same save asks again. The boxes add up over the test: a count
    // of 2 means one more question, not two.
    platform.AnswerMsgBox(MsgAnswer::Yes);
    Save();
    EXPECT_EQ(platform.boxes.size(), 2u);
    // Both typed letters are there and nothing of the other program's text is: the tab's version
    // replaces the file whole, with no merging.
    EXPECT_EQ(ReadFile(path), "ab<?php\n");
    EXPECT_FALSE(window->Tabs().Document(2).IsChanged());
    EXPECT_FALSE(BarShown());
}

TEST_F(DiskChange, KeepMineLetsTheNextSaveWriteWithoutAsking) {
    const std::string path = Open("a.txt", "one\n");
    Type("mine ");
    WriteFile("a.txt", "theirs, longer\n");
    ComeBack();
    ASSERT_TRUE(BarShown());
    QTest::mouseClick(Bar().KeepMineButton(), Qt::LeftButton);
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Shown(), QStringLiteral("mine one\n"));
    // The file on disk still differs from the tab here, so a second look would show the bar again
    // if the choice had not been remembered.
    ComeBack();
    EXPECT_FALSE(BarShown());  // settled: not said again
    Save();
    // Keep mine already answered the question a save would ask, so no box may appear although the
    // save replaces the other program's text.
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(ReadFile(path), "mine one\n");
}

TEST_F(DiskChange, ReloadAsksFirstAndThenShowsTheFileAsItIsOnDisk) {
    const std::string path = Open("a.txt", "one\n");
    Type("mine ");
    WriteFile("a.txt", "theirs, longer\n");
    ComeBack();
    ASSERT_TRUE(BarShown());
    platform.AnswerMsgBox(MsgAnswer::Cancel);
    // Reload throws typing away, so it asks first; after Cancel the text and the bar both stay,
    // and the button can be pressed again, as it is below.
    QTest::mouseClick(Bar().ReloadButton(), Qt::LeftButton);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              QStringLiteral("Reload a.txt as it is on disk?\n\nThe changes in this tab will be lost."));
    EXPECT_EQ(Shown(), QStringLiteral("mine one\n"));
    EXPECT_TRUE(BarShown());

    platform.AnswerMsgBox(MsgAnswer::Yes);
    QTest::mouseClick(Bar().ReloadButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringLiteral("theirs, longer\n"));
    EXPECT_FALSE(window->Tabs().Document(2).IsChanged());
    EXPECT_FALSE(BarShown());
    // Reload only reads: the file must still hold the other program's text afterwards.
    EXPECT_EQ(ReadFile(path), "theirs, longer\n");
}

TEST_F(DiskChange, AFileDeletedOrMovedAwayIsSaidAndSavingMakesItAgain) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "with unsaved changes" : "without changes");
        // Both rounds use the same window and platform, so boxes from the first round must not
        // count in the second.
        platform.boxes.clear();
        // Each round has its own file name, so the second opens a new tab instead of meeting the
        // first round's file, which the save has made again.
        const std::string name = changed ? "gone-changed.txt" : "gone.txt";
        const std::string path = Open(name, "kept text\n");
        if (changed) Type("mine ");
        // Renaming takes the file away from its path just as deleting would, and the tab does not
        // follow it to the new name.
        std::filesystem::rename(path, path + ".moved");
        ComeBack();
        const QString said =
            QString::fromStdString(name + " was deleted or moved away; saving makes it again.");
        ASSERT_TRUE(BarShown());
        EXPECT_EQ(Bar().Message(), said);
        // With no file at the path there is nothing to reload, so that button is hidden.
        EXPECT_FALSE(Bar().ReloadButton()->isVisibleTo(&Bar()));
        EXPECT_TRUE(window->StatusText().contains(said)) << window->StatusText().toStdString();
        EXPECT_EQ(Shown(), QString::fromStdString(changed ? "mine kept text\n" : "kept text\n"));

        // Saving writes over nobody's work when the file is gone, so it asks nothing. It also ends
        // the notice, both in the bar and in the status text.
        Save();
        EXPECT_TRUE(platform.boxes.empty());
        EXPECT_EQ(ReadFile(path), changed ? "mine kept text\n" : "kept text\n");
        EXPECT_FALSE(BarShown());
        EXPECT_FALSE(window->StatusText().contains(said));
        std::filesystem::remove(path + ".moved");
    }
}
