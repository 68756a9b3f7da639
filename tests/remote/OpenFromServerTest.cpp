// Open From FTP through the real window against a real FTP server: into the current tab, a group file,
// a vanished file, and a changed tab that the open would replace.
#include "ServerWindowFixture.h"

#include "components/editor/Tabs.h"

class OpenFromServer : public ServerWindowFixture {};

TEST_F(OpenFromServer, OpensIntoTheCurrentTabAndVanishedFilesSaySo) {
    OnServer("index.php", "<?php echo 1;\r\n");
    OpenFromFtp("/index.php");
    EXPECT_EQ(window->TabCount(), 1);
    EXPECT_EQ(Captions(), QStringList{"index.php"});
    EXPECT_EQ(ShownText(), QStringLiteral("<?php echo 1;\r\n"));
    EXPECT_EQ(window->StatusText(), QString::fromStdString(answer.address.Display() + "/index.php"));
    EXPECT_EQ(window->Tab(1).Modified, No);
    ASSERT_EQ(serverDialogs.browses.size(), 1u);
    EXPECT_EQ(serverDialogs.browses[0].request.filter.substr(0, 22), "All Files (*.*)|*.*|HT");

    OpenFromFtp("/gone.php");  // listed a moment ago, deleted since
    const std::string expected = "File Not Found: '" + answer.address.Display() + "/gone.php'";
    EXPECT_TRUE(ShownText().startsWith(QString::fromStdString(expected))) << ShownText().toStdString();
    EXPECT_EQ(window->Tab(1).Modified, No);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(OpenFromServer, AGroupOpensEachListedFileAndTheTabKeepsItsOwnFile) {
    OnServer("site/a.php", "A\n");
    OnServer("other/b.txt", "B\n");
    OnServer("site/pages.grp", "# the pages of the site\n\na.php\n/other/b.txt\nmissing.php\n");
    OpenFromFtp("/site/a.php");
    OpenFromFtp("/site/pages.grp");
    EXPECT_EQ(Captions(), (QStringList{"a.php", "a.php", "b.txt", "missing.php"}));
    EXPECT_EQ(window->CurrentTab(), 4);
    EXPECT_TRUE(ShownText().startsWith(QStringLiteral("File Not Found: '")));
    EXPECT_EQ(window->Tab(1).File->GetFileInfo().FileName(), "a.php");  // never the group file
    window->SwitchToTab(3);
    EXPECT_EQ(ShownText(), QStringLiteral("B\n"));

    OnServer("site/UPPER.GRP", "a.php\n");
    window->SwitchToTab(1);
    OpenFromFtp("/site/UPPER.GRP");  // only ".grp" in lower case is a group
    EXPECT_EQ(window->TabCount(), 4);
    EXPECT_EQ(ShownText(), QStringLiteral("a.php\n"));
}

TEST_F(OpenFromServer, AChangedTabIsOfferedASaveToItsOwnFileFirst) {
    OnServer("one.txt", "one\n");
    OnServer("two.txt", "two\n");
    OpenFromFtp("/one.txt");
    Type("edited ");
    platform.AnswerMsgBox(MsgAnswer::Cancel);  // the tab stays as it was
    OpenFromFtp("/two.txt");
    EXPECT_EQ(ShownText(), QStringLiteral("edited one\n"));
    EXPECT_EQ(Captions(), QStringList{"one.txt"});
    EXPECT_EQ(window->Tab(1).Modified, Yes);
    platform.AnswerMsgBox(MsgAnswer::Yes);
    OpenFromFtp("/two.txt");
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_TRUE(platform.boxes[1].text.startsWith(
        QStringLiteral("Would you like to save your changes?\n\none.txt\nftp://")))
        << platform.boxes[1].text.toStdString();
    EXPECT_EQ(OnServer("one.txt"), "edited one\n");
    EXPECT_EQ(ShownText(), QStringLiteral("two\n"));
    EXPECT_EQ(Captions(), QStringList{"two.txt"});
}
