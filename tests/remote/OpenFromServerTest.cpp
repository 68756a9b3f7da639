// Open From FTP through the real window against a real FTP server: into the current tab, a group file,
// a vanished file, and a changed tab that the open would replace.
#include "ServerWindowFixture.h"

#include "components/base/Failure.h"
#include "components/editor/Tabs.h"

#include <unistd.h>

class OpenFromServer : public ServerWindowFixture {};

TEST_F(OpenFromServer, OpensIntoTheCurrentTabAndVanishedFilesSaySo) {
    OnServer("index.php", "<?php echo 1;\r\n");
    OpenFromFtp("/index.php");
    EXPECT_EQ(window->TabCount(), 1);
    EXPECT_EQ(Captions(), QStringList{"index.php"});
    EXPECT_EQ(ShownText(), QStringLiteral("<?php echo 1;\r\n"));
    EXPECT_EQ(window->StatusText(), QString::fromStdString(answer.address.Display() + "/index.php"));
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());
    ASSERT_EQ(serverDialogs.browses.size(), 1u);
    EXPECT_EQ(serverDialogs.browses[0].request.filter.substr(0, 22), "All Files (*.*)|*.*|HT");
}

// A file that is not there (deleted since it was listed, or a symbolic link to nothing) opens as an empty
// tab that names it, and the first save makes it; no word of its absence ever becomes its text.
TEST_F(OpenFromServer, AFileNotThereOpensEmptyAndTheFirstSaveMakesIt) {
    ASSERT_EQ(::symlink("nowhere.php", root.filePath("dangling.php").toStdString().c_str()), 0);
    for (const std::string name : {"dangling.php", "gone.php"}) {
        SCOPED_TRACE(name);
        OpenFromFtp("/" + name);
        EXPECT_EQ(ShownText(), QString());
        EXPECT_EQ(Captions(), QStringList{QString::fromStdString(name)});
        EXPECT_FALSE(window->Tabs().Document(1).IsChanged());
        EXPECT_TRUE(platform.boxes.empty());
    }
    Type("made");
    window->Commands().Run("save");
    EXPECT_EQ(OnServer("gone.php"), "made");
}

// A file that is there but cannot be read says why, and the tab stays as it was.
TEST_F(OpenFromServer, AFileThatCannotBeReadIsReportedAndTheTabStaysAsItWas) {
    OnServer("a.php", "A\n");
    QDir(root.path()).mkpath("folder.php");
    OpenFromFtp("/a.php");
    OpenFromFtp("/folder.php");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.contains(QStringLiteral("folder.php")))
        << platform.boxes[0].text.toStdString();
    EXPECT_EQ(ShownText(), QStringLiteral("A\n"));
    EXPECT_EQ(Captions(), QStringList{"a.php"});
    EXPECT_EQ(window->TabCount(), 1);
}

// Open From FTP reuses the tab in front; a file another tab has open is shown there instead, and the tab
// in front keeps its text and file.
TEST_F(OpenFromServer, AFileOpenInAnotherTabIsShownThere) {
    OnServer("a.php", "A\n");
    OpenFromFtp("/a.php");
    Type("edited ");
    window->Commands().Run("new-tab");
    Type("draft");
    OpenFromFtp("/a.php");  // the new tab's link connects first
    EXPECT_EQ(window->CurrentTab(), 1);
    EXPECT_EQ(ShownText(), QStringLiteral("edited A\n"));
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_FALSE(window->Tabs().Document(2).File()->GetFileInfo().NamesFile());
    EXPECT_TRUE(window->Tabs().Document(2).IsChanged());
    EXPECT_TRUE(platform.boxes.empty());  // the draft was not offered a save: it stays
    window->SwitchToTab(2);
    EXPECT_EQ(ShownText(), QStringLiteral("draft"));
}

// Cancel in the progress window of a read stops the transfer, not the connection: the next Open From FTP
// goes straight to the server's files.
TEST_F(OpenFromServer, ACancelledReadKeepsTheConnection) {
    OnServer("a.php", std::string(1 << 20, 'a'));
    OnServer("b.php", "B\n");
    OpenFromFtp("/b.php");
    platform.runWork = [](QWidget*, const QString& label, const LongWork& work) {
        if (!label.startsWith(QStringLiteral("Reading")))
            return work([](uint64_t, uint64_t) { return true; });
        try {
            work([](uint64_t, uint64_t) { return false; });
        } catch (const Failure& failure) {
            throw Cancelled(failure.Description());
        }
    };
    serverDialogs.AnswerBrowse("/a.php");
    window->Commands().Run("open-from-server");
    EXPECT_EQ(ShownText(), QStringLiteral("B\n"));
    platform.runWork = nullptr;
    serverDialogs.AnswerBrowse("/a.php");
    window->Commands().Run("open-from-server");
    EXPECT_EQ(serverDialogs.connectionsAsked.size(), 1u);
    EXPECT_EQ(serverDialogs.browses.size(), 3u);
    EXPECT_EQ(ShownText().size(), 1 << 20);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(OpenFromServer, AGroupOpensEachListedFileAndTheTabKeepsItsOwnFile) {
    OnServer("site/a.php", "A\n");
    OnServer("other/b.txt", "B\n");
    OnServer("site/pages.grp", "# the pages of the site\n\na.php\n/other/b.txt\nmissing.php\n");
    OpenFromFtp("/site/a.php");
    OpenFromFtp("/site/pages.grp");
    // a.php is open in the first tab already: it is not opened a second time.
    EXPECT_EQ(Captions(), (QStringList{"a.php", "b.txt", "missing.php"}));
    EXPECT_EQ(window->CurrentTab(), 3);
    EXPECT_EQ(ShownText(), QString());  // not there yet: its first save makes it
    EXPECT_EQ(window->Tabs().Document(1).File()->GetFileInfo().FileName(), "a.php");  // never the group file
    window->SwitchToTab(2);
    EXPECT_EQ(ShownText(), QStringLiteral("B\n"));

    OnServer("site/UPPER.GRP", "a.php\n");
    window->SwitchToTab(1);
    OpenFromFtp("/site/UPPER.GRP");  // only ".grp" in lower case is a group
    EXPECT_EQ(window->TabCount(), 3);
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
    EXPECT_TRUE(window->Tabs().Document(1).IsChanged());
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
