// Unsaved text survives the program going away without Exit: the next start brings every changed tab
// back, marked changed, and writes nothing to its file; a saved or discarded change leaves no journal.
#include "JournaledWindowFixture.h"

#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"
#include "components/journal/JournalBook.h"

#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <filesystem>

namespace fs = std::filesystem;

// Edits tabs in a main window, ends it with GoAway in place of an Exit, starts again with Begin,
// and compares the tabs, the files on disk and the number of journal files. The tests and both
// helpers work on the window and journal folder the fixture holds, so the order of steps matters.
// While the window lives on, Journal()->Flush() comes before a count of journal files. Answers to
// message boxes are queued before the step that asks.
class JournalRecovery : public JournaledWindowFixture {
protected:
    // Leaves tab n current, so keys sent afterwards go there. Tabs count from 1 and are shown in
    // the one editor.
    QString Shown(int n) {
        window->SwitchToTab(n);
        return window->Inkwell1()->Editor()->text();
    }
    int JournalFiles() const {
        int count = 0;
        // With an error code, a journal folder that is not there gives an empty walk and a count
        // of 0, not an exception.
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(journal.toStdString(), error))
            if (entry.path().extension() == ".journal") ++count;
        return count;
    }
};

TEST_F(JournalRecovery, ChangedTabsComeBackChangedAndTheirFilesAreNotTouched) {
    const std::string one = WriteFile("one.txt", "one\r\ntwo\r\n");
    GiveTabFile(1, one);
    // End stops before the line's \r\n, so the "!" makes "one!\r\ntwo\r\n" and the line ending has
    // to come back intact as well.
    QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_End);
    Type("!");
    window->Commands().Run("new-tab");
    Type("fresh text");
    QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_Return);
    Type("second line");
    // Takes the last "e" off again: recovery must give "second lin", so deletions have to survive
    // too, not just typed text.
    QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_Backspace);
    GoAway();

    Begin();
    ASSERT_EQ(window->TabCount(), 2);
    EXPECT_EQ(Captions(), (QStringList{"one.txt", ""}));
    EXPECT_EQ(Shown(1), QStringLiteral("one!\r\ntwo\r\n"));
    EXPECT_EQ(Shown(2), QStringLiteral("fresh text\nsecond lin"));
    EXPECT_TRUE(window->Tabs().Document(1).IsChanged());
    EXPECT_TRUE(window->Tabs().Document(2).IsChanged());
    EXPECT_EQ(window->Tabs().Document(1).File()->GetFileInfo().FullPath(), one);
    EXPECT_EQ(ReadFile(one), "one\r\ntwo\r\n");

    // Typing goes on into the recovered text, and a second loss brings that back too.
    window->SwitchToTab(2);
    QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_End, Qt::ControlModifier);
    Type("e");
    GoAway();
    Begin();
    ASSERT_EQ(window->TabCount(), 2);
    EXPECT_EQ(Shown(2), QStringLiteral("fresh text\nsecond line"));

    // A clean Exit, answering No, leaves no journal behind.
    platform.AnswerMsgBox(MsgAnswer::No);
    // One answer for each of the two changed tabs.
    platform.AnswerMsgBox(MsgAnswer::No);
    window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(JournalFiles(), 0);
    EXPECT_EQ(ReadFile(one), "one\r\ntwo\r\n");
}

TEST_F(JournalRecovery, TheStatusBarSaysHowManyAndWhetherTheFileChangedSince) {
    const std::string one = WriteFile("one.txt", "one\n");
    GiveTabFile(1, one);
    // The stamp is taken while the file still holds "one\n", so the rewrite after GoAway no longer
    // matches it.
    window->Tabs().Document(1).File()->RememberStamp(window->Tabs().Document(1).File()->GetFileInfo(),
                                                     *FileLink::LocalStamp(one));
    Type("mine ");
    GoAway();
    WriteFile("one.txt", "someone else's\n");

    Begin();
    ASSERT_EQ(window->TabCount(), 1);
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("Recovered 1 tab with unsaved text.")))
        << window->StatusText().toStdString();
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("has changed on disk since")))
        << window->StatusText().toStdString();
    // The recovered text is the edit made on the old content; nothing of the newer file is merged
    // in.
    EXPECT_EQ(Shown(1), QStringLiteral("mine one\n"));
    EXPECT_EQ(ReadFile(one), "someone else's\n");
}

TEST_F(JournalRecovery, SavingOrDiscardingDropsTheJournal) {
    const std::string one = WriteFile("one.txt", "one\n");
    GiveTabFile(1, one);
    Type("saved ");
    window->Journal()->Flush();
    EXPECT_EQ(JournalFiles(), 1);
    QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    window->Journal()->Flush();
    EXPECT_EQ(ReadFile(one), "saved one\n");
    EXPECT_EQ(JournalFiles(), 0);

    window->Commands().Run("new-tab");
    Type("thrown away");
    window->Journal()->Flush();
    EXPECT_EQ(JournalFiles(), 1);
    // Closing a changed tab asks first, so the No has to be waiting.
    platform.AnswerMsgBox(MsgAnswer::No);
    window->CloseTab(2, false);
    window->Journal()->Flush();
    EXPECT_EQ(JournalFiles(), 0);

    GoAway();
    Begin();
    EXPECT_EQ(window->TabCount(), 1);
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());
}

TEST_F(JournalRecovery, ARunningPenwickKeepsItsOwnJournal) {
    Type("still being typed");
    // Puts a journal on disk for the second window to find; without one, recovering 0 would prove
    // nothing.
    window->Journal()->Flush();
    // A second program on the same folder while the first runs recovers nothing of it.
    frmPenwick2 second(platform, environment, links);
    QCoreApplication::processEvents();
    EXPECT_EQ(second.RecoverJournals(), 0);
    EXPECT_EQ(second.TabCount(), 1);
    EXPECT_TRUE(window->Tabs().Document(1).IsChanged());
}
