// Open From FTP through the real window against a real FTP server: into the current tab, a group file,
// a vanished file, and a changed tab that the open would replace.
#include "LoopbackServers.h"
#include "MainWindowFixture.h"

#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"

#include <QDir>
#include <Qsci/qsciscintilla.h>

#include <fstream>

class OpenFromServer : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(root.isValid());
        server = std::make_unique<FtpServer>(root.path().toStdString());
        answer.address = {Protocol::Ftp, server->Login().host, server->Login().port, server->Login().user,
                          "/"};
        answer.credentials.password = server->Login().password;
        links.knownCredentials = [this](const ServerAddress& a) -> std::optional<Credentials> {
            if (a.Key() == answer.address.Key()) return answer.credentials;
            return std::nullopt;
        };
        Start();
    }
    void OnServer(const std::string& name, const std::string& bytes) {
        QDir(root.path()).mkpath(QFileInfo(root.filePath(QString::fromStdString(name))).path());
        std::ofstream(root.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary) << bytes;
    }
    // Connects (the first time) and picks path in the server dialog.
    void OpenFromFtp(const std::string& path) {
        if (!window->Tab(window->CurrentTab()).File->IsConnected()) serverDialogs.AnswerConnection(answer);
        serverDialogs.AnswerBrowse(path);
        window->Menu("mnuOpenFromFTP")->trigger();
    }
    QString ShownText() const { return window->Inkwell1()->Editor()->text(); }

    QTemporaryDir root;
    std::unique_ptr<FtpServer> server;
    ConnectAnswer answer;
};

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
    platform.AnswerMsgBox(MsgAnswer::Yes);
    OpenFromFtp("/two.txt");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("Would you like to save your changes?"));
    std::ifstream saved(root.filePath("one.txt").toStdString(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "edited one\n");
    EXPECT_EQ(ShownText(), QStringLiteral("two\n"));
    EXPECT_EQ(Captions(), QStringList{"two.txt"});
}
