// A save is where undo stops: typing after it is never taken back together with typing before it, and
// undo or redo back to the saved text leaves the tab unchanged with no journal, as does undoing the
// recovered edits of a tab brought back from the journal.
#include "JournaledWindowFixture.h"

#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"
#include "components/journal/JournalBook.h"

#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <filesystem>

namespace fs = std::filesystem;

class SavePoint : public JournaledWindowFixture {
protected:
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(window->Inkwell1()->Editor(), static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::processEvents();
    }
    void Undo() { Key(Qt::Key_Z); }
    void Redo() { Key(Qt::Key_Y); }
    QString Shown() const { return window->Inkwell1()->Editor()->text(); }
    // What the user sees of tab n: its changed dot, and what the window keeps of it, agree.
    bool Changed(int32_t n) {
        int16_t modified = 0;
        emit window->Tabs1()->TabModifiedQuery(n, modified);
        EXPECT_EQ(window->Tabs().Document(n).IsChanged(), modified != 0) << "tab " << n;
        EXPECT_EQ(window->Tabs1()->Marker(n), modified != 0) << "tab " << n;
        return modified != 0;
    }
    int JournalFiles() {
        if (window) window->Journal()->Flush();
        int count = 0;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(journal.toStdString(), error))
            if (entry.path().extension() == ".journal") ++count;
        return count;
    }
};

TEST_F(SavePoint, UndoStopsAtTheSaveAndTheDotFollowsTheSavedTextBothWays) {
    const std::string path = WriteFile("page.txt", "");
    GiveTabFile(1, path);
    Type("abc");
    Key(Qt::Key_S);
    EXPECT_EQ(ReadFile(path), "abc");
    Type("def");
    EXPECT_TRUE(Changed(1));
    EXPECT_EQ(JournalFiles(), 1);

    Undo();  // takes back only what was typed after the save
    EXPECT_EQ(Shown(), QStringLiteral("abc"));
    EXPECT_EQ(window->Tabs().Document(1).Text()->Content().Text(), "abc");
    EXPECT_FALSE(Changed(1));
    EXPECT_EQ(JournalFiles(), 0);

    Redo();  // away from the saved text again: changed, journaled from the saved text
    EXPECT_EQ(Shown(), QStringLiteral("abcdef"));
    EXPECT_TRUE(Changed(1));
    EXPECT_EQ(JournalFiles(), 1);
    Undo();
    EXPECT_FALSE(Changed(1));
    Undo();  // before the save: allowed, and changed
    EXPECT_EQ(Shown(), QString());
    EXPECT_TRUE(Changed(1));
    Redo();
    EXPECT_EQ(Shown(), QStringLiteral("abc"));
    EXPECT_FALSE(Changed(1));
    EXPECT_EQ(JournalFiles(), 0);
    EXPECT_EQ(ReadFile(path), "abc");

    // A new tab's saved text is its empty start.
    window->Commands().Run("new-tab");
    Type("draft");
    EXPECT_TRUE(Changed(2));
    Undo();
    EXPECT_EQ(Shown(), QString());
    EXPECT_FALSE(Changed(2));
    EXPECT_EQ(JournalFiles(), 0);
}

TEST_F(SavePoint, SavesOfTabsNotShownStopUndoThereToo) {
    // Save All Tabs, and Yes to the close question before a Cancel, save tabs the editor may not show.
    const std::string one = WriteFile("one.txt", "1\n");
    const std::string two = WriteFile("two.txt", "2\n");
    GiveTabFile(1, one);
    Type("a");
    window->Commands().Run("new-tab");
    GiveTabFile(2, two);
    Type("b");
    window->Commands().Run("save-all");
    ASSERT_EQ(ReadFile(one), "a1\n");

    window->SwitchToTab(1);  // its save point was marked while another tab was shown
    Type("c");
    platform.AnswerMsgBox(MsgAnswer::Yes);     // tab 2 is asked about first and saved
    platform.AnswerMsgBox(MsgAnswer::Cancel);  // tab 1: nothing closes
    window->SwitchToTab(2);
    Type("d");
    window->SwitchToTab(1);
    EXPECT_FALSE(window->CloseAllTabs());
    ASSERT_EQ(window->TabCount(), 2);
    ASSERT_EQ(ReadFile(two), "bd2\n");

    window->SwitchToTab(1);
    Undo();  // only the "c" typed after Save All Tabs
    EXPECT_EQ(Shown(), QStringLiteral("a1\n"));
    EXPECT_FALSE(Changed(1));
    window->SwitchToTab(2);
    Type("x");
    Undo();
    EXPECT_EQ(Shown(), QStringLiteral("bd2\n"));
    EXPECT_FALSE(Changed(2));
    EXPECT_EQ(JournalFiles(), 0);
}

TEST_F(SavePoint, ARecoveredTabUndoesBackToTheTextOnDiskAndNoFurther) {
    const std::string kept = WriteFile("kept.txt", "line one\nline two\n");
    const std::string moved = WriteFile("moved.txt", "theirs\n");
    GiveTabFile(1, kept);
    QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_Down);
    Type("new ");
    window->Commands().Run("new-tab");
    Type("untitled text");
    window->Commands().Run("new-tab");
    GiveTabFile(3, moved);
    window->Tabs().Document(3).File()->RememberStamp(window->Tabs().Document(3).File()->GetFileInfo(),
                                                     *FileLink::LocalStamp(moved));
    Type("mine ");
    GoAway();
    WriteFile("moved.txt", "changed by someone else\n");

    Begin();
    ASSERT_EQ(window->TabCount(), 3);
    struct Case {
        int32_t tab;
        QString recovered;
        QString afterUndo;  // the text on disk, or the text kept when the file changed since
        bool changedAfterUndo;
    };
    for (const Case& c :
         {Case{1, "line one\nnew line two\n", "line one\nline two\n", false},
          Case{2, "untitled text", "", false}, Case{3, "mine theirs\n", "mine theirs\n", true}}) {
        window->SwitchToTab(c.tab);
        EXPECT_EQ(Shown(), c.recovered) << c.tab;
        EXPECT_TRUE(Changed(c.tab));
        Undo();
        EXPECT_EQ(Shown(), c.afterUndo) << c.tab;
        EXPECT_EQ(Changed(c.tab), c.changedAfterUndo) << c.tab;
        Undo();  // never further back than the text on disk
        EXPECT_EQ(Shown(), c.afterUndo) << c.tab;
        Redo();
        EXPECT_EQ(Shown(), c.recovered) << c.tab;
        EXPECT_TRUE(Changed(c.tab));
    }
    EXPECT_EQ(ReadFile(kept), "line one\nline two\n");

    // Undone to the file's text, the tab has nothing left to recover.
    window->SwitchToTab(1);
    Undo();
    EXPECT_FALSE(Changed(1));
    EXPECT_EQ(JournalFiles(), 2);
}
