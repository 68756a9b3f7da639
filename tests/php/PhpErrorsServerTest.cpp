// The error_log on a server, through the real links against a loopback FTP server: the PHP error-log
// command (Ctrl+E) with each of its outcomes, and the Errors pane's report read by a link of its own.
#include "PhpErrorsSite.h"
#include "remote/ServerWindowFixture.h"

#include "components/editor/Inkwell.h"
#include "php/ErrorLogWatch.h"
#include "platform/TransferRunner.h"

#include "ErrorPaneText.h"
#include <QTest>

#include <fstream>

class PhpErrorsOnServer : public ServerWindowFixture {
protected:
    void SetUp() override {
        // The server goes away just before the transfer whose label starts with stopBefore.
        platform.runWork = [this](QWidget*, const QString& label, const LongWork& work) {
            if (!stopBefore.empty() && label.startsWith(QString::fromStdString(stopBefore))) server->Stop();
            work(TransferProgress());
        };
        ServerWindowFixture::SetUp();
        site = std::make_unique<PhpErrorsSite>(root.filePath("site").toStdString());
        OpenFromFtp("/site/index.php");
        ASSERT_TRUE(window->Tabs().Document(1).File()->IsConnected());
        window->activateWindow();
    }
    // Runs the command from its (hidden) menu item, or by its shortcut; answers the texts of the boxes
    // it showed.
    QStringList ErrorLogCommand(bool byShortcut = false) {
        platform.boxes.clear();
        platform.pointerChanges.clear();
        if (byShortcut)
            QTest::keyClick(window->Inkwell1()->Editor(), Qt::Key_E, Qt::ControlModifier);
        else
            window->Commands().Run("php-error-log");
        EXPECT_FALSE(platform.pointerChanges.empty());
        if (platform.pointerChanges.empty()) return {};
        EXPECT_EQ(platform.pointerChanges.front(), MousePointer::Hourglass);
        EXPECT_EQ(platform.GetMousePointer(window.get()), MousePointer::Default);
        for (const ShownBox& box : platform.boxes) {
            EXPECT_EQ(box.buttons, MsgButtons::OK);
            EXPECT_EQ(box.title, Platform::AppTitle());
        }
        return platform.BoxTexts();
    }
    std::string ServerLog() const { return ReadFile(site->Path("error_log")); }
    // F5 in the Errors pane: how many bytes of the log it downloaded.
    uint64_t DownloadedByF5() {
        uint64_t downloaded = 0;
        platform.runWork = [&](QWidget*, const QString&, const LongWork& work) {
            work([&](uint64_t done, uint64_t) {
                downloaded = std::max(downloaded, done);
                return true;
            });
        };
        window->Inkwell1()->ErrorsPane()->setFocus();
        QTest::keyClick(window->Inkwell1()->ErrorsPane(), Qt::Key_F5);
        return downloaded;
    }

    std::unique_ptr<PhpErrorsSite> site;
    std::string stopBefore;
};

TEST_F(PhpErrorsOnServer, TheCommandShowsTheLogEachTimeOrSaysWhyNot) {
    EXPECT_EQ(ErrorLogCommand(true), QStringList{"No error_log file exists."});

    WriteWholeFile(site->Path("error_log"), "");
    EXPECT_EQ(ErrorLogCommand(), QStringList{""});

    site->RunAll();
    EXPECT_EQ(ErrorLogCommand(), QStringList{QString::fromStdString(ServerLog())});
    site->Run("cart.php");  // read again, not kept
    EXPECT_EQ(ErrorLogCommand(), QStringList{QString::fromStdString(ServerLog())});
    EXPECT_TRUE(ServerLog().find("cart.php") != std::string::npos);

    // A log of megabytes: the box shows its last part, from the start of a line, and says so.
    std::string big = ServerLog();
    while (big.size() < (size_t(3) << 20))
        big += big;
    WriteWholeFile(site->Path("error_log"), big);
    const QStringList tail = ErrorLogCommand();
    ASSERT_EQ(tail.size(), 1);
    const std::string shown = tail[0].toStdString();
    const size_t note = shown.find("\n\n");
    EXPECT_EQ(shown.substr(0, note),
              "The error_log holds " + TransferRunner::SizeText(big.size()).toStdString() +
                  "; only its end is shown here, the last " +
                  TransferRunner::SizeText(shown.size() - note - 2).toStdString() + ".");
    EXPECT_LE(shown.size() - note - 2, size_t(256) << 10);
    EXPECT_TRUE(big.ends_with(shown.substr(note + 2)));
    EXPECT_EQ(big[big.size() - (shown.size() - note - 2) - 1], '\n');

    // A tab on a local file has no connection to read a log over.
    window->AddTab();
    GiveTabFile(2, site->Path("index.php"));
    EXPECT_EQ(ErrorLogCommand(), QStringList{"Lost Connection"});

    window->CloseAllTabs();
    const QStringList noTab = ErrorLogCommand();
    ASSERT_EQ(noTab.size(), 1);
    EXPECT_TRUE(noTab[0].startsWith("There is no tab open")) << noTab[0].toStdString();
}

TEST_F(PhpErrorsOnServer, AServerThatGoesAwayWhileLookingSaysTheLogCouldNotBeRead) {
    site->RunAll();
    stopBefore = "Looking for";
    EXPECT_EQ(ErrorLogCommand(), QStringList{"Error reading the error_log."});
}

// The log was there, then the read failed: that is no empty log.
TEST_F(PhpErrorsOnServer, AServerThatGoesAwayWhileReadingSaysTheLogCouldNotBeRead) {
    site->RunAll();
    stopBefore = "Reading";
    EXPECT_EQ(ErrorLogCommand(), QStringList{"Error reading the error_log."});
}

TEST_F(PhpErrorsOnServer, ThePaneReadsTheServersLogThroughALinkOfItsOwn) {
    site->RunAll();
    const int loginsBefore = server->LoginCount();
    window->Inkwell1()->SetViewFlag(true);
    ASSERT_TRUE(window->Tabs().Document(1).ErrorReport());
    EXPECT_EQ(WholeReport(window->Tabs().Document(1).ErrorReport()->pieces),
              "<BODY>\n" + std::string(PhpErrorsSite::kIndexRows) + "</BODY>\n");
    EXPECT_EQ(server->LoginCount(), loginsBefore + 1);  // the fresh link's own connection, asking nobody
    EXPECT_EQ(serverDialogs.connectionsAsked.size(), 1u);
    EXPECT_TRUE(platform.boxes.empty());
}

// A row of another file opens that file on the tab's server, at its line, without asking how to connect.
TEST_F(PhpErrorsOnServer, ARowOfAnotherFileOpensItOnTheTabsServer) {
    site->RunAll();
    window->Inkwell1()->SetViewFlag(true);
    emit window->Inkwell1()->ErrorsPane()->LinkActivated(QStringLiteral("Line#3@lib/index.php"));
    QCoreApplication::processEvents();
    ASSERT_EQ(window->TabCount(), 2);
    const FileInfo& opened = window->Tabs().Document(2).File()->GetFileInfo();
    EXPECT_TRUE(opened.IsRemote());
    EXPECT_EQ(opened.Server().Key(), window->Tabs().Document(1).File()->GetFileInfo().Server().Key());
    EXPECT_EQ(opened.ServerFolder() + opened.FileName(), "/site/lib/index.php");
    EXPECT_EQ(window->Tabs().Document(2).Text()->Content().Text(), ReadFile(site->Path("lib/index.php")));
    int line = 0, index = 0;
    window->Inkwell1()->Editor()->getCursorPosition(&line, &index);
    EXPECT_EQ(line + 1, 3);
    EXPECT_EQ(serverDialogs.connectionsAsked.size(), 1u);  // the first tab's, none since
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();
}

// While the pane is open the server is asked for the log's size (every 10 seconds while Penwick is the
// active window, and at once on F5), and only the bytes PHP wrote since come, over the pane's own link.
TEST_F(PhpErrorsOnServer, ThePaneDownloadsOnlyWhatTheServersLogGained) {
    site->RunAll();
    window->Inkwell1()->SetViewFlag(true);
    const int logins = server->LoginCount();
    const size_t before = ServerLog().size();
    site->Run("index.php");
    const size_t added = ServerLog().size() - before;
    EXPECT_EQ(DownloadedByF5(), added);
    const std::string rows = PhpErrorsSite::kIndexRows;
    EXPECT_EQ(WholeReport(window->Tabs().Document(1).ErrorReport()->pieces),
              "<BODY>\n" + rows + rows.substr(0, rows.find("<a href='Line#3@lib/index.php'>3: [lib")) +
                  "</BODY>\n");
    EXPECT_EQ(server->LoginCount(), logins);

    ErrorLogWatch& watch = *window->ErrorWatch();
    watch.SetActive(false);
    EXPECT_FALSE(watch.AsksServer());
    watch.SetActive(true);
    EXPECT_TRUE(watch.AsksServer());
    window->Inkwell1()->SetViewFlag(false);
    EXPECT_FALSE(watch.AsksServer());
    EXPECT_TRUE(platform.boxes.empty());
}

// A visitor of the site can have PHP write a byte that is not UTF-8: the pane still downloads only what
// the log gained since it was last read, and shows the byte as the character it is in Latin-1.
TEST_F(PhpErrorsOnServer, ALogWithAByteNotUtf8IsStillDownloadedOnlyWhereItGrew) {
    site->RunAll();
    std::ofstream(site->Path("error_log"), std::ios::binary | std::ios::app)
        << "[10-Jan-2024 10:00:00 UTC] PHP Warning:  Undefined array key \"caf\xE9\" in "
        << site->Path("index.php") << " on line 5\n";
    window->Inkwell1()->SetViewFlag(true);
    const size_t before = ServerLog().size();
    site->Run("index.php");
    const size_t added = ServerLog().size() - before;
    EXPECT_EQ(DownloadedByF5(), added);
    const QString pane = window->Inkwell1()->ErrorsPane()->PlainText();
    EXPECT_TRUE(pane.contains(QString::fromUtf8("Undefined array key \"caf\xC3\xA9\"")))
        << pane.toStdString();
    EXPECT_EQ(pane.count(QStringLiteral("Undefined variable $undefined")), 2) << pane.toStdString();
}

// The pane says why it has no rows; a read that failed says so in the pane, and is tried again next time.
TEST_F(PhpErrorsOnServer, ThePaneSaysWhenTheServerHasNoLogOrItCouldNotBeRead) {
    const auto pane = [this] {
        window->Inkwell1()->SetViewFlag(true);
        return window->Inkwell1()->ErrorsPane()->PlainText().trimmed().toStdString();
    };
    EXPECT_EQ(pane(), "No error_log in this folder.");
    EXPECT_TRUE(window->Tabs().Document(1).ErrorReport());

    site->RunAll();
    window->Tabs().Document(1).SetErrorReport(nullptr);
    stopBefore = "Reading";
    const std::string failed = pane();
    EXPECT_TRUE(failed.starts_with("The error_log could not be read: ")) << failed;
    EXPECT_FALSE(window->Tabs().Document(1).ErrorReport());
    EXPECT_TRUE(platform.boxes.empty());
}
