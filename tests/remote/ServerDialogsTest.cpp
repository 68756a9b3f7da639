// The server browser and the upload portal on a real FTP server: what the transfer core lists is what
// the browser shows and answers, and what the portal sends arrives byte for byte.
#include "LoopbackServers.h"
#include "RemoteSessionTest.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

// GoogleTest finds this printer through QString's own namespace, the global one, so it has to stay
// outside the unnamed namespace below. With it a failed comparison shows quoted text, also for
// each entry of a QStringList, where GoogleTest would otherwise print a QString as a container of
// characters.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {
// A keychain that keeps nothing: these tests must not touch the user's own.
class NoKeychain : public Keychain {
public:
    // The answers agree with one another: no keychain is available, a read finds nothing and a
    // write reports that nothing was kept.
    bool Available() override { return false; }
    std::optional<std::string> Read(const std::string&) override { return std::nullopt; }
    bool Write(const std::string&, const std::string&) override { return false; }
    void Remove(const std::string&) override {}
};

// Reads in binary mode so that line ends come back as they are on disk. A file that cannot be
// opened gives an empty string, so a missing upload fails the comparison with its expected bytes
// instead of throwing.
std::string ReadDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Each test gets its own served folder, FTP server and connected session. The tests act through
// the widgets, then compare the widgets' state, the scripted platform's record and the files under
// Root().
class ServerDialogsOnFtp : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path r = Root();
        // This creates htdocs on the way to img. The streams below are temporaries that close at
        // the end of their statements, so the bytes are on disk before the server starts.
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
    // The canonical path has symbolic links resolved, as a system's temporary folder may be
    // reached through one. The server's root and the paths read back from disk both come from here
    // and so are spelled alike.
    std::string Root() const { return QDir(root.path()).canonicalPath().toStdString(); }

    // The order of the members matters: trust takes its file path from home, and destruction runs
    // backwards, so the fixture lets go of its session before the server ends, and the server ends
    // before its folder is deleted.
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
    // Registered ahead of Browse, which returns only once the browser has been answered. The first
    // Return enters htdocs, the second one chooses index.php and so ends the dialog.
    WhenShown("serverBrowser", [&](QDialog* browser) {
        auto* files = browser->findChild<QTreeWidget*>("files");
        // value(0) gives a null item when no row matches, so a missing row shows up in the
        // expectations below rather than as an access out of range.
        files->setCurrentItem(files->findItems("htdocs", Qt::MatchExactly).value(0));
        QTest::keyClick(files, Qt::Key_Return);
        // Read after htdocs was entered and before the choice closes the browser; the listing has
        // to be complete when keyClick returns.
        for (int i = 0; i < files->topLevelItemCount(); ++i)
            shown << files->topLevelItem(i)->text(0);
        files->setCurrentItem(files->findItems("index.php", Qt::MatchExactly).value(0));
        QTest::keyClick(files, Qt::Key_Return);
    });
    BrowseRequest request;
    request.folder = "/";
    // The first pattern is the one in force at the start: htdocs holds img, index.php and
    // notes.txt, and only notes.txt is left out, as folders are not filtered.
    request.filter = "PHP Files|*.php|All Files|*.*";
    const std::string chosen = dialogs.Browse(nullptr, *session, request).path;

    EXPECT_EQ(shown, QStringList({"img", "index.php"}));
    EXPECT_EQ(chosen, "/htdocs/index.php");
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(ServerDialogsOnFtp, ThePortalUploadsFilesIntoTheServerFolder) {
    QTemporaryDir local;
    // The page has a two-byte character and a CRLF, which a text conversion could change. The
    // image is 70000 bytes, more than 64 KB, and none of them is ASCII.
    const std::string page = "<p>caf\xC3\xA9</p>\r\n", image(70000, '\x89');
    std::ofstream(local.filePath("new.html").toStdString(), std::ios::binary) << page;
    std::ofstream(local.filePath("logo.png").toStdString(), std::ios::binary) << image;
    UploadPortal portal(platform, session, "/htdocs/img/");
    portal.AddFiles({local.filePath("new.html"), local.filePath("logo.png")});
    // The spy exists before the click so that it misses no signal. wait() counts only signals that
    // arrive while it runs, so the upload must end after the click has returned; after 60 seconds
    // it gives up with false.
    QSignalSpy finished(&portal, &UploadPortal::Finished);
    QTest::mouseClick(portal.findChild<QPushButton*>("upload"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));

    auto* queue = portal.findChild<QTreeWidget*>("queue");
    // An empty queue would pass this loop unnoticed; the comparisons on disk after it are what
    // prove that both files arrived.
    for (int i = 0; i < queue->topLevelItemCount(); ++i)
        EXPECT_EQ(queue->topLevelItem(i)->text(2).toStdString(), "done");
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/img/new.html"), page);
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/img/logo.png"), image);
}

TEST_F(ServerDialogsOnFtp, ThePortalAsksAboutTheOneFileTheServerFolderHasAndReplacesIt) {
    QTemporaryDir local;
    // The new index.php is exactly as long as the one SetUp wrote, 14 bytes, so only its content
    // can tell whether it was replaced.
    const std::string php = "<?php echo 2;\n", style = "p { color: red }\n", script(40000, 'j');
    std::ofstream(local.filePath("index.php").toStdString(), std::ios::binary) << php;
    std::ofstream(local.filePath("site.css").toStdString(), std::ios::binary) << style;
    std::ofstream(local.filePath("site.js").toStdString(), std::ios::binary) << script;
    UploadPortal portal(platform, session, "/htdocs/");
    // The answer must be ready before "add" is clicked, as the click opens the file dialog. The
    // file that the server already has stands between two new ones, so the queue has to go on
    // after the question.
    platform.AnswerFileDialogs(
        {local.filePath("site.css"), local.filePath("index.php"), local.filePath("site.js")});
    QTest::mouseClick(portal.findChild<QPushButton*>("add"), Qt::LeftButton);
    platform.AnswerChoice(0);  // Yes
    QSignalSpy finished(&portal, &UploadPortal::Finished);
    QTest::mouseClick(portal.findChild<QPushButton*>("upload"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));

    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(platform.choicesAsked.size(), 1u);
    EXPECT_EQ(platform.choicesAsked[0].value(0), "index.php already exists on the server. Replace it?");
    auto* queue = portal.findChild<QTreeWidget*>("queue");
    ASSERT_EQ(queue->topLevelItemCount(), 3);
    for (int i = 0; i < queue->topLevelItemCount(); ++i)
        EXPECT_EQ(queue->topLevelItem(i)->text(2).toStdString(), "done");
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/index.php"), php);
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/site.css"), style);
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/site.js"), script);
    // A neighbour that was not in the queue stays as it was.
    EXPECT_EQ(ReadDisk(Root() + "/htdocs/notes.txt"), "notes");
    EXPECT_TRUE(platform.ScriptUsedUp());
}

// Links and typed paths on each kind of server: the browser marks links with what they point to, enters a
// link to a folder, and a file path typed in the path line opens that file or, saving, is saved over once
// the user agrees.
class ServerBrowserOnServers : public ::testing::TestWithParam<Protocol> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(site.LocalPath("htdocs/releases"));
        site.WriteLocal("htdocs/releases/index.php", "<?php // v1\n", 0644);
        site.WriteLocal("htdocs/notes.txt", "notes", 0644);
        // Both link targets are relative to htdocs, so they hold whether the tree is reached by
        // its local path or by the server's. The browser also shows this text after the arrow.
        std::filesystem::create_symlink("releases/index.php", site.LocalPath("htdocs/index.php"));
        std::filesystem::create_directory_symlink("releases", site.LocalPath("htdocs/current"));
        TransferRunner::Run(nullptr, "Connecting", [&](const TransferProgress&) { session->Connect(); });
    }
    // Types path in the path line and presses Enter, in a browser started in htdocs.
    BrowseAnswer TypePath(bool save, const std::string& path) {
        // The callback refers to path, which stays alive because Browse runs to its end within
        // this function. Selecting the whole line first makes the typed text replace what stands
        // there.
        WhenShown("serverBrowser", [&](QDialog* browser) {
            auto* line = browser->findChild<QLineEdit*>("path");
            line->setFocus();
            line->selectAll();
            QTest::keyClicks(line, QString::fromStdString(path));
            QTest::keyClick(line, Qt::Key_Return);
            // An accepted path has closed the browser by now. A refused one leaves it open, and
            // without reject() Browse would not return; the caller then gets an empty path.
            if (browser->isVisible()) browser->reject();  // the path was refused
        });
        return dialogs.Browse(nullptr, *session, Request(save));
    }
    // The offered name differs from every name the tests type, so an answer that kept new.php
    // instead of the typed path would be noticed.
    BrowseRequest Request(bool save) const {
        BrowseRequest request;
        request.save = save;
        request.folder = site.ServerPath("htdocs/");
        request.offeredName = "new.php";
        return request;
    }

    // Members are initialised in this order, and later ones use earlier ones: the session comes
    // from site, profiles needs home, vault needs keychain, and dialogs needs platform, profiles
    // and vault.
    LoopbackSite site{GetParam()};
    std::unique_ptr<RemoteSession> session = site.NewSession();
    QTemporaryDir home;
    ScriptedPlatform platform;
    SiteProfiles profiles{AppSettings(home.filePath("settings.ini"))};
    NoKeychain keychain;
    PasswordVault vault{keychain};
    QtServerDialogs dialogs{platform, profiles, vault};
};

TEST_P(ServerBrowserOnServers, ShowsLinksAndEntersALinkToAFolder) {
    QStringList shown, sizes, tips, inside;
    WhenShown("serverBrowser", [&](QDialog* browser) {
        auto* files = browser->findChild<QTreeWidget*>("files");
        // The three lists run in parallel: entry i of each belongs to row i.
        for (int i = 0; i < files->topLevelItemCount(); ++i) {
            shown << files->topLevelItem(i)->text(0);
            sizes << files->topLevelItem(i)->text(1);
            tips << files->topLevelItem(i)->toolTip(0);
        }
        // Row 0 is "current", since a link to a folder is sorted among the folders, ahead of the
        // files. Entering it leaves the browser open, hence the reject() at the end.
        files->setCurrentItem(files->topLevelItem(0));
        QTest::keyClick(files, Qt::Key_Return);
        for (int i = 0; i < files->topLevelItemCount(); ++i)
            inside << files->topLevelItem(i)->text(0);
        browser->reject();
    });
    dialogs.Browse(nullptr, *session, Request(false));

    EXPECT_EQ(shown,
              QStringList({"current → releases", "releases", "index.php → releases/index.php", "notes.txt"}));
    // A link to a file has that file's size, not the length of the path the link holds.
    EXPECT_EQ(sizes, QStringList({"", "", TransferRunner::SizeText(12), TransferRunner::SizeText(5)}));
    EXPECT_EQ(tips, QStringList({"Symbolic link", "", "Symbolic link", ""}));
    EXPECT_EQ(inside, QStringList({"index.php"}));
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();
}

TEST_P(ServerBrowserOnServers, ATypedFilePathOpensOrIsSavedOverTheFile) {
    EXPECT_EQ(TypePath(false, site.ServerPath("htdocs/notes.txt")).path, site.ServerPath("htdocs/notes.txt"));
    // The answer keeps the path through the link as typed; it is not turned into
    // releases/index.php.
    EXPECT_EQ(TypePath(false, site.ServerPath("htdocs/current/index.php")).path,
              site.ServerPath("htdocs/current/index.php"));
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();

    EXPECT_EQ(TypePath(false, site.ServerPath("htdocs/nothing.php")).path, "");
    EXPECT_EQ(platform.BoxTexts(),
              QStringList(QString::fromStdString(site.ServerPath("htdocs/nothing.php") +
                                                 " does not exist on " + site.Address().Display() + ".")));
    // Drops the refusal just checked, so that the next list of boxes holds the question about
    // saving alone.
    platform.boxes.clear();

    platform.AnswerMsgBox(MsgAnswer::Yes);
    // Even after agreeing to replace the link's target, the answer is the link's own path.
    EXPECT_EQ(TypePath(true, site.ServerPath("htdocs/index.php")).path, site.ServerPath("htdocs/index.php"));
    EXPECT_EQ(platform.BoxTexts(), QStringList({"index.php already exists on the server as a link to "
                                                "releases/index.php. Replace the file it points to?"}));
    EXPECT_TRUE(platform.ScriptUsedUp());
}

INSTANTIATE_TEST_SUITE_P(Protocols, ServerBrowserOnServers,
                         testing::Values(Protocol::Ftp, Protocol::Ftps, Protocol::Sftp),
                         [](const testing::TestParamInfo<Protocol>& info) {
                             // The name ends each test's full name and tells the three runs apart;
                             // GoogleTest accepts only letters, digits and underscores here.
                             return ProtocolName(info.param);
                         });
