// A server tab's unsaved text comes back after Penwick went without Exit: the tab names the server file,
// connects with what Penwick knows of the server, and writes nothing there until it is saved.
#include "ServerWindowFixture.h"

#include "components/journal/JournalBook.h"

#include <QTest>

class RecoverServerTab : public ServerWindowFixture {
protected:
    void SetUp() override {
        ServerWindowFixture::SetUp();
        window.reset();
        environment.journalFolder = dir.filePath(QStringLiteral("journal"));
        Start();
    }
    void GoAwayAndStartAgain() {
        window->Journal()->Flush();
        window.reset();
        Start();
        QCoreApplication::processEvents();
    }
};

TEST_F(RecoverServerTab, ComesBackConnectedAndIsSavedOnlyWhenAsked) {
    OnServer("page.php", "<?php echo 1;\n");
    OpenFromFtp("/page.php");
    Type("X");
    GoAwayAndStartAgain();

    ASSERT_EQ(window->TabCount(), 1);
    TabDocument& tab = window->Tabs().Document(1);
    EXPECT_TRUE(tab.IsChanged());
    EXPECT_TRUE(tab.File()->GetFileInfo().IsRemote());
    EXPECT_EQ(tab.File()->GetFileInfo().RemotePath(), answer.address.Display() + "/page.php");
    EXPECT_TRUE(tab.File()->IsConnected());
    EXPECT_EQ(ShownText(), QStringLiteral("X<?php echo 1;\n"));
    EXPECT_EQ(OnServer("page.php"), "<?php echo 1;\n");

    // Someone else writes the file meanwhile: the next start says so, and saving asks before overwriting.
    Type("Y");
    OnServer("page.php", "<?php echo 2; // theirs\n");
    GoAwayAndStartAgain();
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("has changed on the server since")))
        << window->StatusText().toStdString();
    EXPECT_EQ(OnServer("page.php"), "<?php echo 2; // theirs\n");
    platform.AnswerMsgBox(MsgAnswer::Yes);  // overwrite it with the recovered text
    window->Commands().Run("save");
    EXPECT_EQ(OnServer("page.php"), "XY<?php echo 1;\n");
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());
    EXPECT_TRUE(platform.ScriptUsedUp());
}

TEST_F(RecoverServerTab, WithoutAKnownPasswordItKeepsItsTextAndAsksWhenSaved) {
    OnServer("page.php", "<?php echo 1;\n");
    OpenFromFtp("/page.php");
    Type("X");
    links.knownCredentials = nullptr;  // as after a restart with no password remembered
    GoAwayAndStartAgain();

    ASSERT_EQ(window->TabCount(), 1);
    EXPECT_EQ(ShownText(), QStringLiteral("X<?php echo 1;\n"));
    EXPECT_FALSE(window->Tabs().Document(1).File()->IsConnected());
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("is not connected")))
        << window->StatusText().toStdString();
    serverDialogs.AnswerConnection(answer);
    window->Commands().Run("save");
    EXPECT_EQ(OnServer("page.php"), "X<?php echo 1;\n");
}
