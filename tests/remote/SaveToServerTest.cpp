// Saving to a real FTP server through the window: Save Tab as... from a new tab and from a local file,
// the document set up again for a new extension, Cancel, a server gone mid-save, a group written and
// opened again, and the upload portal of each tab's own link.
#include "ClosedToNewFiles.h"
#include "ServerWindowFixture.h"

#include "components/editor/Tabs.h"
#include "components/model/TextMode.h"

#include <QApplication>
#include <QTest>

#include <sys/stat.h>

class SaveToServer : public ServerWindowFixture {
protected:
    // Save Tab as..., connecting first when the tab is not, choosing path ("" cancels).
    void SaveAs(const std::string& path) {
        if (!window->Tabs().Document(window->CurrentTab()).File()->IsConnected()) {
            platform.AnswerChoice(1);  // on a server
            serverDialogs.AnswerConnection(answer);
        }
        serverDialogs.AnswerBrowse(path);
        window->Commands().Run("save-as");
    }
    const ShownBrowse& LastBrowse() const { return serverDialogs.browses.back(); }
};

TEST_F(SaveToServer, ANewTabIsSavedAsAServerFileAndSetUpForItsExtension) {
    Type("<?php echo 1;");
    platform.AnswerChoice(1);  // on a server
    serverDialogs.AnswerConnection(answer);
    serverDialogs.AnswerBrowse("/page.php");
    window->Commands().Run("save");  // no file yet: Save Tab as...
    EXPECT_EQ(LastBrowse().request.offeredName, "");
    EXPECT_TRUE(LastBrowse().request.save);
    EXPECT_EQ(LastBrowse().request.filter.substr(LastBrowse().request.filter.size() - 24),
              "File Group (*.grp)|*.grp");
    EXPECT_EQ(OnServer("page.php"), "<?php echo 1;");
    EXPECT_EQ(Captions(), QStringList{"page.php"});
    EXPECT_EQ(window->StatusText(), QString::fromStdString(answer.address.Display() + "/page.php"));
    const EditDocument& d = *window->Tabs().Document(1).Text();
    EXPECT_EQ(d.Kind(), ".php");
    EXPECT_EQ(d.View()->Kind(), ".php");
    EXPECT_EQ(d.Content().TextMode(), ModePhp);
    EXPECT_EQ(d.ClearMarksCount(), 1);
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());

    SaveAs("/copy.PHP");  // the same kind in other letters: not set up again
    EXPECT_EQ(LastBrowse().request.offeredName, "page.php");
    EXPECT_EQ(OnServer("copy.PHP"), "<?php echo 1;");
    EXPECT_EQ(d.ClearMarksCount(), 1);
    EXPECT_EQ(d.Kind(), ".php");

    SaveAs("");  // cancelled: nothing written, the tab still names its file
    EXPECT_EQ(Captions(), QStringList{"copy.PHP"});
    Type("// ");  // where the caret was left: saving moves it nowhere
    window->Commands().Run("save");
    EXPECT_EQ(OnServer("copy.PHP"), "<?php echo 1;// ");
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(SaveToServer, ALocalFileSavedAsGoesToTheServer) {
    const std::string local = WriteFile("notes.txt", "local\r\n");
    GiveTabFile(1, local);
    SaveAs("/notes.txt");
    EXPECT_EQ(LastBrowse().request.offeredName, "notes.txt");
    EXPECT_EQ(OnServer("notes.txt"), "local\r\n");
    EXPECT_TRUE(window->Tabs().Document(1).File()->GetFileInfo().IsRemote());
    EXPECT_EQ(ReadFile(local), "local\r\n");
}

TEST_F(SaveToServer, AServerFileCanBeSavedOnThisComputerFromTheServerBrowser) {
    OnServer("site/a.php", "A\n");
    serverDialogs.AnswerConnection(answer);
    serverDialogs.AnswerBrowse("/site/a.php");
    window->Commands().Run("open-from-server");
    Type("local ");
    serverDialogs.AnswerBrowseThisComputer();
    const QString copy = dir.filePath("copy.php");
    platform.AnswerFileDialog(copy);
    window->Commands().Run("save-as");
    EXPECT_TRUE(LastBrowse().request.offerThisComputer);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_TRUE(platform.fileDialogs[0].save);
    EXPECT_TRUE(platform.fileDialogs[0].fileName.endsWith("/a.php"));  // the server file's name offered
    EXPECT_EQ(ReadFile(copy.toStdString()), "local A\n");
    EXPECT_EQ(OnServer("site/a.php"), "A\n");
    EXPECT_FALSE(window->Tabs().Document(1).File()->GetFileInfo().IsRemote());
    EXPECT_EQ(window->StatusText(), copy);
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());
}

TEST_F(SaveToServer, AServerGoneMidSaveLeavesTheTabChangedAndSaysSo) {
    OnServer("a.txt", "A\n");
    serverDialogs.AnswerConnection(answer);
    serverDialogs.AnswerBrowse("/a.txt");
    window->Commands().Run("open-from-server");
    Type("changed ");
    server->Stop();
    window->Commands().Run("save");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Kestrow_Penwick"));
    EXPECT_TRUE(window->Tabs().Document(1).IsChanged());
    int16_t marked = 0;
    emit window->Tabs1()->TabModifiedQuery(1, marked);
    EXPECT_NE(marked, 0);
    EXPECT_EQ(platform.pointerChanges.back(), MousePointer::Default);
}

TEST_F(SaveToServer, AGroupSavedAsTextOpensItsFilesAgain) {
    OnServer("site/a.php", "A\n");
    OnServer("site/b.css", "B\n");
    for (const char* line : {"a.php", "b.css"}) {
        Type(line);
        QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_Return);
    }
    SaveAs("/site/pages.grp");
    EXPECT_EQ(OnServer("site/pages.grp"), "a.php\nb.css\n");  // plain text, nothing group-specific
    serverDialogs.AnswerBrowse("/site/pages.grp");
    window->Commands().Run("open-from-server");
    EXPECT_EQ(Captions(), (QStringList{"pages.grp", "a.php", "b.css"}));
    EXPECT_EQ(ShownText(), QStringLiteral("B\n"));
}

TEST_F(SaveToServer, EachTabOpensThePortalOfItsOwnLink) {
    OnServer("site/a.php", "A\n");
    serverDialogs.AnswerConnection(answer);
    serverDialogs.AnswerBrowse("/site/a.php");
    window->Commands().Run("open-from-server");
    window->Commands().Run("new-tab");
    serverDialogs.CancelConnection();
    window->Commands().Run("upload-portal");  // tab 2 has no server yet: it asks
    EXPECT_EQ(serverDialogs.connectionsAsked.size(), 2u);
    window->SwitchToTab(1);
    window->Commands().Run("upload-portal");  // tab 1's server and folder, without asking
    EXPECT_EQ(serverDialogs.connectionsAsked.size(), 2u);
    QWidget* portal = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("uploadPortal") && w->isVisible()) portal = w;
    ASSERT_NE(portal, nullptr);
    EXPECT_TRUE(portal->windowTitle().endsWith(QStringLiteral("/site/")))
        << portal->windowTitle().toStdString();
    EXPECT_EQ(portal->parentWidget(), static_cast<QWidget*>(window.get())) << "over the main window";
    portal->close();
}

// A folder closed to new files: the save cannot put a copy beside the file, so it asks, saying what
// writing in place risks. No writes nothing and leaves the tab changed; Yes writes the file itself, mode
// kept. A folder that allows new files never asks.
TEST_F(SaveToServer, AFolderClosedToNewFilesAsksBeforeWritingTheFileInPlace) {
    OnServer("shut/page.php", "old\n");
    OnServer("open/other.php", "other\n");
    const std::string page = root.filePath("shut/page.php").toStdString();
    ASSERT_EQ(::chmod(page.c_str(), 0640), 0);
    ClosedToNewFiles closed(root.filePath("shut").toStdString());
    ASSERT_TRUE(closed.Closed()) << "this file system cannot close a folder to new files";
    OpenFromFtp("/shut/page.php");
    Type("new ");

    platform.AnswerMsgBox(MsgAnswer::No);
    window->Commands().Run("save");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text.toStdString(),
              "The folder of " + answer.address.Display() +
                  "/shut/page.php does not allow new files, so Penwick cannot write a copy beside the file "
                  "first.\n\nWrite page.php in place instead? While it is written, a visitor may see a "
                  "half-written file, and if the connection breaks, the file stays cut short.");
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(OnServer("shut/page.php"), "old\n");
    EXPECT_TRUE(window->Tabs().Document(1).IsChanged());

    platform.AnswerMsgBox(MsgAnswer::Yes);
    window->Commands().Run("save");
    EXPECT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(OnServer("shut/page.php"), "new old\n");
    struct stat status {};
    ASSERT_EQ(::stat(page.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());

    OpenFromFtp("/open/other.php");
    Type("changed ");
    window->Commands().Run("save");
    EXPECT_EQ(OnServer("open/other.php"), ShownText().toStdString());
    EXPECT_NE(OnServer("open/other.php"), "other\n");
    EXPECT_EQ(platform.boxes.size(), 2u);
}
