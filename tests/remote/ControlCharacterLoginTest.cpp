// A user name with a line break in it would slip commands of its own into an FTP login ("USER anna",
// "SITE EXEC x", "PASS ..."). The FTP server here writes down every command it reads: with such a name it
// reads none, whichever way the name came in, and the user is told which field is at fault.
#include "ControlCharacters.h"
#include "RemoteSessionTest.h"
#include "ServerWindowFixture.h"

#include "components/launch/LaunchTarget.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

const char kRefused[] = "the user name holds a control character";

TEST(ControlCharacterLogin, ASessionSendsNothingForAUserNameWithAControlCharacter) {
    for (const Protocol protocol : {Protocol::Ftp, Protocol::Sftp}) {
        SCOPED_TRACE(ProtocolName(protocol));
        LoopbackSite site(protocol);
        for (const ControlCharacter& c : ControlCharacters()) {
            SCOPED_TRACE(c.name);
            ServerAddress address = site.Address();
            address.user = InjectingUser(c, site.Login().user);
            RemoteSession session(address, site.CredentialsWith(site.Login().password), site.Trust());
            try {
                session.Connect();
                ADD_FAILURE() << "connected";
            } catch (const Failure& failure) {
                EXPECT_NE(failure.Description().find(kRefused), std::string::npos) << failure.Description();
            }
        }
        EXPECT_EQ(site.LoginCount(), 0);
        if (protocol == Protocol::Ftp) {
            EXPECT_TRUE(site.Ftp().Commands().empty());
        }
        // The same server still takes the user without the control character.
        site.NewSession()->Connect();
        EXPECT_EQ(site.LoginCount(), 1);
    }
}

class ControlCharacterWaysIn : public ServerWindowFixture {
protected:
    void SetUp() override {
        ServerWindowFixture::SetUp();
        window.reset();
        environment.settings = AppSettings(dir.filePath(QStringLiteral("penwick.ini")));
        hostile = answer.address;
        hostile.user = InjectingUser(ControlCharacters()[0], answer.address.user);
        links.knownCredentials = [this](const ServerAddress&) -> std::optional<Credentials> {
            return answer.credentials;  // every server's password is known: nothing stops before the login
        };
        links.siteName = [](const ServerAddress&) { return std::string("Loopback"); };
        links.site = [this](const std::string&) -> std::optional<ServerAddress> { return site; };
        Start();
        OnServer("site/a.php", "A\n");
    }
    // Whether the server read a login or any command of the user name since the last call (a QUIT of a
    // window closed in between is no matter).
    ::testing::AssertionResult NoLoginSince() {
        const std::vector<std::string> all = server->Commands();
        std::string fresh;
        for (size_t i = std::min(seen, all.size()); i < all.size(); ++i)
            fresh += all[i] + "\n";
        seen = all.size();
        if (fresh.find("USER") == std::string::npos && fresh.find("SITE") == std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the server read:\n" << fresh;
    }
    ::testing::AssertionResult Told() {
        for (const ShownBox& box : platform.boxes)
            if (box.text.contains(QLatin1String(kRefused))) return ::testing::AssertionSuccess();
        ::testing::AssertionResult result = ::testing::AssertionFailure() << "the boxes said:";
        for (const ShownBox& box : platform.boxes)
            result << "\n" << box.text.toStdString();
        return result;
    }

    ServerAddress hostile;
    ServerAddress site = answer.address;
    size_t seen = 0;
};

TEST_F(ControlCharacterWaysIn, NoWayIntoTheWindowSendsTheServerACommandOfTheUserName) {
    // The connection dialog's answer (the dialog itself refuses it first, see the dialog's tests).
    ConnectAnswer typed = answer;
    typed.address = hostile;
    serverDialogs.AnswerConnection(typed);
    window->Commands().Run("open-from-server");
    EXPECT_TRUE(NoLoginSince());
    EXPECT_TRUE(Told());

    // A file named on the command line or handed over by another Penwick.
    platform.boxes.clear();
    LaunchTarget target;
    target.remote = true;
    target.server = hostile;
    target.serverPath = "/site/a.php";
    window->OpenTargets({target});
    EXPECT_TRUE(NoLoginSince());
    EXPECT_TRUE(Told());

    // A recent server file, reopened through its saved site, which now holds such a user name.
    site = answer.address;
    OpenFromFtp("/site/a.php");
    ASSERT_EQ(window->Recent().Files().size(), 1u);
    site = hostile;
    window.reset();
    Start();
    seen = server->Commands().size();  // the open above logged in, as it should
    platform.boxes.clear();
    window->RecentMenu()->actions()[0]->trigger();
    EXPECT_TRUE(NoLoginSince());
    EXPECT_TRUE(Told());
}

}  // namespace
