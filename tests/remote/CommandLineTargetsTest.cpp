// Server files named on the command line, opened through the window's entry for such files: connected
// quietly when the password is known, after the connection dialog (filled in for the URL's server)
// otherwise, and not opened at all when the user cancels it.
#include "ServerWindowFixture.h"

#include "components/launch/LaunchTarget.h"

class CommandLineTargets : public ServerWindowFixture {
protected:
    void SetUp() override {
        ServerWindowFixture::SetUp();
        // The window is made again, knowing the password only once a test says so.
        window.reset();
        links.knownCredentials = [this](const ServerAddress& a) -> std::optional<Credentials> {
            if (known && a.Key() == answer.address.Key()) return answer.credentials;
            return std::nullopt;
        };
        Start();
        OnServer("site/a.php", "A\n");
        OnServer("site/b.php", "B\n");
    }
    LaunchTarget OnTheServer(const std::string& path) const {
        LaunchTarget target;
        target.remote = true;
        target.server = answer.address;
        target.serverPath = path;
        return target;
    }
    LaunchTarget Local(const std::string& path) const {
        LaunchTarget target;
        target.localPath = path;
        return target;
    }
    bool known = false;
};

TEST_F(CommandLineTargets, AKnownPasswordConnectsWithoutAskingAndTabsFollowTheOrderGiven) {
    known = true;
    const std::string local = WriteFile("c.txt", "C\n");
    window->OpenTargets({OnTheServer("/site/a.php"), Local(local), OnTheServer("/site/b.php")});
    EXPECT_TRUE(serverDialogs.connectionsAsked.empty());
    // The empty tab Penwick starts with takes the first file.
    EXPECT_EQ(Captions(), (QStringList{"a.php", "c.txt", "b.php"}));
    EXPECT_EQ(window->CurrentTab(), 3);
    EXPECT_EQ(ShownText(), "B\n");
    window->SwitchToTab(1);
    EXPECT_EQ(ShownText(), "A\n");
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(CommandLineTargets, AnUnknownPasswordIsAskedForTheUrlsServerAndCancelOpensNothing) {
    serverDialogs.AnswerConnection(answer);
    window->OpenTargets({OnTheServer("/site/a.php")});
    ASSERT_EQ(serverDialogs.connectionsAsked.size(), 1u);
    ASSERT_TRUE(serverDialogs.connectionsAsked[0].has_value());
    EXPECT_EQ(serverDialogs.connectionsAsked[0]->Key(), answer.address.Key());
    EXPECT_EQ(ShownText(), "A\n");

    serverDialogs.CancelConnection();
    window->OpenTargets({OnTheServer("/site/b.php")});
    EXPECT_EQ(Captions(), QStringList{"a.php"});
    EXPECT_EQ(ShownText(), "A\n");
    EXPECT_TRUE(
        window->StatusText().startsWith("Not opened: " + QString::fromStdString(answer.address.Display())))
        << window->StatusText().toStdString();
    EXPECT_TRUE(serverDialogs.ScriptUsedUp());
}
