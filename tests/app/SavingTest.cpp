// Saving local files through the window: Save Tab, Save All Tabs, a write that fails, a tab with no file,
// Open Group and Upload Portal on tabs that have no server.
#include "MainWindowFixture.h"

#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"

#include <QDir>
#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <vector>

class Saving : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
    }
    // Tab n shows file name's bytes; answers its path.
    std::string TabOnFile(int32_t n, const std::string& name, const std::string& bytes) {
        while (window->TabCount() < n)
            window->Commands().Run("new-tab");
        const std::string path = WriteFile(name, bytes);
        GiveTabFile(n, path);
        return path;
    }
    bool MarkedChanged(int32_t n) {
        int16_t modified = 0;
        emit window->Tabs1()->TabModifiedQuery(n, modified);
        return window->Tabs().Document(n).IsChanged() && modified != 0;
    }
};

TEST_F(Saving, SaveTabWritesTheEditedTextAndAnUnchangedTabAgain) {
    const std::string path = TabOnFile(1, "page.txt", "one\r\ntwo\r\n");
    Type("new ");
    EXPECT_TRUE(MarkedChanged(1));
    window->Commands().Run("save");
    EXPECT_EQ(ReadFile(path), "new one\r\ntwo\r\n");
    EXPECT_FALSE(MarkedChanged(1));
    EXPECT_EQ(platform.pointerChanges.back(), MousePointer::Default);

    EXPECT_TRUE(platform.boxes.empty());
    WriteFile("page.txt", "changed by someone else");
    platform.AnswerMsgBox(MsgAnswer::Yes);  // the file changed since the save: asked first
    window->Commands().Run("save");         // unchanged: written again all the same
    EXPECT_EQ(ReadFile(path), "new one\r\ntwo\r\n");
    EXPECT_FALSE(MarkedChanged(1));
    EXPECT_EQ(platform.boxes.size(), 1u);
}

TEST_F(Saving, AFailedWriteLeavesTheTabChangedAndSaysWhy) {
    const std::string path = TabOnFile(1, "page.txt", "text\n");
    Type("more ");
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // the file's place is taken: the write must fail
    for (const char* command : {"save", "save-all"}) {
        platform.boxes.clear();
        window->Commands().Run(command);
        ASSERT_EQ(platform.boxes.size(), 1u) << command;
        EXPECT_TRUE(platform.boxes[0].text.contains(QString::fromStdString(path))) << command;
        EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Kestrow_Penwick"));
        EXPECT_TRUE(MarkedChanged(1)) << command;
        EXPECT_EQ(platform.pointerChanges.back(), MousePointer::Default);
    }
}

TEST_F(Saving, SaveAllWritesEachChangedTabsOwnTextOnly) {
    const std::string a = TabOnFile(1, "a.txt", "A\n");
    Type("1");
    const std::string b = TabOnFile(2, "b.txt", "B\n");
    Type("2");
    const std::string c = TabOnFile(3, "c.txt", "C\n");
    WriteFile("c.txt", "not the tab's");  // unchanged tabs are not written
    window->SwitchToTab(2);
    window->Commands().Run("save-all");
    EXPECT_EQ(ReadFile(a), "1A\n");
    EXPECT_EQ(ReadFile(b), "2B\n");
    EXPECT_EQ(ReadFile(c), "not the tab's");
    for (int32_t n : {1, 2, 3})
        EXPECT_FALSE(MarkedChanged(n)) << n;
    EXPECT_EQ(window->CurrentTab(), 2);
    EXPECT_EQ(window->Inkwell1()->Editor()->text(), QStringLiteral("2B\n"));
}

TEST_F(Saving, SaveAllAsksWhereANewTabGoesAndCancelLeavesItChanged) {
    Type("draft");
    platform.AnswerChoice(0);  // on this computer
    platform.AnswerFileDialog("");
    window->Commands().Run("save-all");
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_TRUE(platform.fileDialogs[0].save);
    EXPECT_TRUE(MarkedChanged(1));

    const QString path = dir.filePath("draft.php");
    platform.AnswerChoice(0);
    platform.AnswerFileDialog(path);
    window->Commands().Run("save-all");
    EXPECT_EQ(ReadFile(path.toStdString()), "draft");
    EXPECT_FALSE(MarkedChanged(1));
    EXPECT_EQ(Captions(), QStringList{"draft.php"});
    EXPECT_EQ(window->Tabs().Document(1).Text()->Kind(), ".php");  // set up again for its new extension
    EXPECT_TRUE(platform.boxes.empty());
}

// The user is asked where to save a tab that is not the one in front: that tab is shown while asked, the
// question names it, and the tab that was in front comes back afterwards.
TEST_F(Saving, SaveAllShowsAndNamesTheNewTabItAsksAbout) {
    Type("draft");
    const std::string shown = TabOnFile(2, "shown.txt", "shown\n");
    Type("edited ");
    std::vector<int32_t> shownWhenAsked;
    platform.onQuestion = [&](const QString&) { shownWhenAsked.push_back(window->CurrentTab()); };
    platform.AnswerChoice(0);  // on this computer
    const QString path = dir.filePath("draft.txt");
    platform.AnswerFileDialog(path);
    window->Commands().Run("save-all");
    ASSERT_EQ(platform.choicesAsked.size(), 1u);
    EXPECT_EQ(platform.choicesAsked[0][0], QStringLiteral("Where would you like to save untitled (tab 1)?"));
    EXPECT_EQ(shownWhenAsked, std::vector<int32_t>{1});
    EXPECT_EQ(window->CurrentTab(), 2);
    EXPECT_EQ(window->Inkwell1()->Editor()->text(), QStringLiteral("edited shown\n"));
    EXPECT_EQ(ReadFile(path.toStdString()), "draft");
    EXPECT_EQ(ReadFile(shown), "edited shown\n");
}

TEST_F(Saving, SaveTabOnANewTabAsksWhereAndAServerIsConnectedFirst) {
    Type("draft");
    platform.AnswerChoice(1);  // on a server
    serverDialogs.CancelConnection();
    window->Commands().Run("save");
    ASSERT_EQ(platform.choicesAsked.size(), 1u);
    EXPECT_EQ(platform.choicesAsked[0], (QStringList{"Where would you like to save untitled (tab 1)?",
                                                     "On this &computer...", "On a &server..."}));
    EXPECT_EQ(serverDialogs.connectionsAsked.size(), 1u);
    EXPECT_TRUE(serverDialogs.browses.empty());  // not connected: no dialog, nothing said
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(MarkedChanged(1));
    EXPECT_EQ(platform.pointerChanges.back(), MousePointer::Default);
}

TEST_F(Saving, AFailedLocalSaveCanGoElsewhereAndSaveAsStartsInTheFilesFolder) {
    const std::string path = TabOnFile(1, "page.txt", "one\n");
    Type("x");
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // the file's place is taken: the write fails
    window->Commands().Run("save");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(MarkedChanged(1));

    const QString elsewhere = dir.filePath("elsewhere.txt");
    platform.AnswerChoice(0);  // on this computer
    platform.AnswerFileDialog(elsewhere);
    window->Commands().Run("save-as");
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].fileName, QString::fromStdString(path));  // its folder, its name
    EXPECT_EQ(ReadFile(elsewhere.toStdString()), "xone\n");
    EXPECT_EQ(Captions(), QStringList{"elsewhere.txt"});
    EXPECT_FALSE(MarkedChanged(1));
}

TEST_F(Saving, OpenGroupAndUploadPortalLeaveTheTabAsItWas) {
    const std::string path = TabOnFile(1, "page.txt", "text\n");
    serverDialogs.CancelConnection();
    window->Commands().Run("upload-portal");  // a tab with no server asks for one first
    EXPECT_EQ(serverDialogs.connectionsAsked.size(), 1u);
    window->Commands().Run("open-group");  // not connected first: no dialog
    EXPECT_TRUE(serverDialogs.browses.empty());
    EXPECT_EQ(window->Tabs().Document(1).File()->GetFileInfo().FullPath(), path);
    window->Commands().Run("save-group-as");
    EXPECT_TRUE(platform.boxes.empty());

    window->CloseAllTabs();  // with no tab, the commands change nothing
    for (const char* command : {"save", "save-as", "save-all", "open-group", "upload-portal"})
        window->Commands().Run(command);
    EXPECT_EQ(window->TabCount(), 0);
    EXPECT_EQ(serverDialogs.connectionsAsked.size(), 1u);
    EXPECT_TRUE(platform.boxes.empty());
}
