// The server browser and the upload portal on a real FTP server: what the transfer core lists is what
// the browser shows and answers, and what the portal sends arrives byte for byte.
#include "LoopbackServers.h"
#include "ScriptedHostTrust.h"
#include "ScriptedPlatform.h"
#include "WhenShown.h"
#include "components/filelink/PasswordVault.h"
#include "components/filelink/QtServerDialogs.h"
#include "components/filelink/UploadPortal.h"
#include "platform/TransferRunner.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// A keychain that keeps nothing: these tests must not touch the user's own.
class NoKeychain : public Keychain {
public:
    bool Available() override { return false; }
    std::optional<std::string> Read(const std::string&) override { return std::nullopt; }
    bool Write(const std::string&, const std::string&) override { return false; }
    void Remove(const std::string&) override {}
};

std::string ReadDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class ServerDialogsOnFtp : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path r = Root();
        std::filesystem::create_directories(r / "htdocs" / "img");
        std::ofstream(r / "htdocs" / "index.php", std::ios::binary) << "<?php echo 1;\n";
        std::ofstream(r / "htdocs" / "notes.txt", std::ios::binary) << "notes";
        std::ofstream(r / "readme.txt", std::ios::binary) << "readme";
        ftp = std::make_unique<FtpServer>(Root());
        ServerAddress address;
        address.protocol = Protocol::Ftp;
        address.host = ftp->Login().host;
        address.port = ftp->Login().port;
        address.user = ftp->Login().user;
        Credentials credentials;
        credentials.password = ftp->Login().password;
        session = std::make_shared<RemoteSession>(address, credentials, trust);
        TransferRunner::Run(nullptr, "Connecting", [&](const TransferProgress&) { session->Connect(); });
    }
    std::string Root() const { return QDir(root.path()).canonicalPath().toStdString(); }

    QTemporaryDir root, home;
    ScriptedPlatform platform;
    ScriptedHostTrust trust{home.filePath("known_hosts").toStdString()};
    std::unique_ptr<FtpServer> ftp;
    std::shared_ptr<RemoteSession> session;
};

TEST_F(ServerDialogsOnFtp, TheBrowserShowsTheServersFoldersAndAnswersTheChosenFile) {
    SiteProfiles profiles{AppSettings(home.filePath("settings.ini"))};
    NoKeychain keychain;
    PasswordVault vault(keychain);
    QtServerDialogs dialogs(platform, profiles, vault);
    QStringList shown;
    WhenShown("serverBrowser", [&](QDialog* browser) {
        auto* files = browser->findChild<QTreeWidget*>("files");
        files->setCurrentItem(files->findItems("htdocs", Qt::MatchExactly).value(0));
        QTest::keyClick(files, Qt::Key_Return);
        for (int i = 0; i < files->topLevelItemCount(); ++i)
            shown << files->topLevelItem(i)->text(0);
        files->setCurrentItem(files->findItems("index.php", Qt::MatchExactly).value(0));
        QTest::keyClick(files, Qt::Key_Return);
    });
    BrowseRequest request;
    request.folder = "/";
    request.filter = "PHP Files|*.php|All Files|*.*";
    const std::string chosen = dialogs.Browse(nullptr, *session, request).path;

    EXPECT_EQ(shown, QStringList({"img", "index.php"}));
    EXPECT_EQ(chosen, "/htdocs/index.php");
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(ServerDialogsOnFtp, ThePortalUploadsFilesIntoTheServerFolder) {
    QTemporaryDir local;
    const std::string page = "<p>caf\xC3\xA9</p>\r\n", image(70000, '\x89');
    std::ofstream(local.filePath("new.html").toStdString(), std::ios::binary) << page;
    std::ofstream(local.filePath("logo.png").toStdString(), std::ios::binary) << image;
    UploadPortal portal(platform, session, "/htdocs/img/");
    portal.AddFiles({local.filePath("new.html"), local.filePath("logo.png")});
    QSignalSpy finished(&portal, &UploadPortal::Finished);
    QTest::mouseClick(portal.findChild<QPushButton*>("upload"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));

    auto* queue = portal.findChild<QTreeWidget*>("queue");
    for (int i = 0; i < queue->topLevelItemCount(); ++i)
        EXPECT_EQ(queue->topLevelItem(i)->text(2).toStdString(), "done");
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/img/new.html"), page);
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/img/logo.png"), image);
}

TEST_F(ServerDialogsOnFtp, ThePortalAsksAboutTheOneFileTheServerFolderHasAndReplacesIt) {
    QTemporaryDir local;
    const std::string php = "<?php echo 2;\n", style = "p { color: red }\n", script(40000, 'j');
    std::ofstream(local.filePath("index.php").toStdString(), std::ios::binary) << php;
    std::ofstream(local.filePath("site.css").toStdString(), std::ios::binary) << style;
    std::ofstream(local.filePath("site.js").toStdString(), std::ios::binary) << script;
    UploadPortal portal(platform, session, "/htdocs/");
    platform.AnswerFileDialogs(
        {local.filePath("site.css"), local.filePath("index.php"), local.filePath("site.js")});
    QTest::mouseClick(portal.findChild<QPushButton*>("add"), Qt::LeftButton);
    platform.AnswerChoice(0);  // Yes
    QSignalSpy finished(&portal, &UploadPortal::Finished);
    QTest::mouseClick(portal.findChild<QPushButton*>("upload"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));

    ASSERT_EQ(platform.choicesAsked.size(), 1u);
    EXPECT_EQ(platform.choicesAsked[0].value(0), "index.php already exists on the server. Replace it?");
    auto* queue = portal.findChild<QTreeWidget*>("queue");
    ASSERT_EQ(queue->topLevelItemCount(), 3);
    for (int i = 0; i < queue->topLevelItemCount(); ++i)
        EXPECT_EQ(queue->topLevelItem(i)->text(2).toStdString(), "done");
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/index.php"), php);
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/site.css"), style);
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/site.js"), script);
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/notes.txt"), "notes");
    EXPECT_TRUE(platform.ScriptUsedUp());
}
