// File > Recent reopens a server file the way Open From FTP reaches it: through the saved site it was
// opened with, quietly with a password this run or the keychain knows, else after asking; never a
// password in the settings.
#include "ServerWindowFixture.h"

#include <QMenu>

#include <filesystem>

class RecentServerFile : public ServerWindowFixture {
protected:
    void SetUp() override {
        ServerWindowFixture::SetUp();
        window.reset();
        environment.settings = AppSettings(dir.filePath(QStringLiteral("penwick.ini")));
        links.siteName = [this](const ServerAddress& a) {
            return a.Key() == answer.address.Key() ? std::string("Loopback") : std::string();
        };
        links.site = [this](const std::string& name) -> std::optional<ServerAddress> {
            if (name == "Loopback") return answer.address;
            return std::nullopt;
        };
        Start();
    }
    void StartAgainAndChooseRecent() {
        window.reset();
        Start();
        ASSERT_FALSE(window->RecentMenu()->actions().isEmpty());
        window->RecentMenu()->actions()[0]->trigger();
    }
};

TEST_F(RecentServerFile, ReopensThroughItsSiteAndAsksOnlyWithoutAKnownPassword) {
    OnServer("htdocs/page.php", "<?php echo 1;\n");
    OpenFromFtp("/htdocs/page.php");
    ASSERT_EQ(window->Recent().Files().size(), 1u);
    const RememberedFile file = window->Recent().Files()[0];
    EXPECT_TRUE(file.onServer);
    EXPECT_EQ(file.site, "Loopback");
    EXPECT_EQ(file.path, answer.address.Display() + "/htdocs/page.php");
    EXPECT_EQ(ReadFile(dir.filePath("penwick.ini").toStdString()).find(server->Login().password),
              std::string::npos);

    StartAgainAndChooseRecent();
    EXPECT_EQ(ShownText(), QStringLiteral("<?php echo 1;\n"));
    EXPECT_TRUE(window->Tabs().Document(window->CurrentTab()).File()->IsConnected());
    EXPECT_EQ(serverDialogs.connectionsAsked.size(), 1u);  // only the first open asked

    // No password known: the connection dialog asks, starting from the site's server.
    links.knownCredentials = nullptr;
    serverDialogs.AnswerConnection(answer);
    StartAgainAndChooseRecent();
    ASSERT_EQ(serverDialogs.connectionsAsked.size(), 2u);
    ASSERT_TRUE(serverDialogs.connectionsAsked[1].has_value());
    EXPECT_EQ(serverDialogs.connectionsAsked[1]->Key(), answer.address.Key());
    EXPECT_EQ(ShownText(), QStringLiteral("<?php echo 1;\n"));

    // Gone from the server: said, and dropped from the list.
    std::filesystem::remove(root.filePath("htdocs/page.php").toStdString());
    serverDialogs.AnswerConnection(answer);
    StartAgainAndChooseRecent();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QString::fromStdString(file.path) + " no longer exists.");
    EXPECT_TRUE(window->Recent().Files().empty());
    EXPECT_TRUE(serverDialogs.ScriptUsedUp());
}
