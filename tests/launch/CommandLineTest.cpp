// Penwick's command line read into what it opens, and the message that hands those files to a running
// Penwick read back as the running one reads it: from outside, so anything odd is refused.
#include "components/launch/CommandLine.h"
#include "components/launch/Handoff.h"
#include "support/ControlCharacters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;
const std::string kHere = "/home/anna/site";

std::vector<std::string> Texts(const std::vector<LaunchTarget>& targets) {
    std::vector<std::string> texts;
    for (const LaunchTarget& target : targets)
        texts.push_back(target.Text());
    return texts;
}

}  // namespace

TEST(CommandLineTest, ArgumentsBecomeTargetsOrOneError) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::vector<std::string> opened;  // Action::Open: each target's text, in order
        std::string error;                // Action::Error: a part of the message
    };
    const Case cases[] = {
        {{}, Action::Open, {}, ""},
        // Paths: relative ones from the working folder, "." and doubled slashes tidied, ".." kept (the
        // folder before it may be a link).
        {{"a.php", "/srv/www/b.php", "css//./site.css", "../up.txt"},
         Action::Open,
         {kHere + "/a.php", "/srv/www/b.php", kHere + "/css/site.css", kHere + "/../up.txt"},
         ""},
        {{"notes:today.txt", "-"}, Action::Open, {kHere + "/notes:today.txt", kHere + "/-"}, ""},
        {{"file:///tmp/a%20b.txt", "file://localhost/etc/hosts"},
         Action::Open,
         {"/tmp/a b.txt", "/etc/hosts"},
         ""},
        // "--" ends the options: what follows is a file, whatever it looks like.
        {{"--", "-dash.php", "--help"}, Action::Open, {kHere + "/-dash.php", kHere + "/--help"}, ""},
        // Each URL form; the protocol's own port is left out of the text, escapes are kept as escapes.
        {{"ftp://anna@example.org/htdocs/index.php", "ftps://anna@example.org:990/a%20b.php",
          "SFTP://anna@example.org:2222/htdocs/x.php", "sftp://anna@example.org:22/y.php",
          "sftp://anna%40corp@[::1]:2200/z.php"},
         Action::Open,
         {"ftp://anna@example.org/htdocs/index.php", "ftps://anna@example.org:990/a%20b.php",
          "sftp://anna@example.org:2222/htdocs/x.php", "sftp://anna@example.org/y.php",
          "sftp://anna%40corp@[::1]:2200/z.php"},
         ""},
        {{"a.php", "--help", "--bogus"}, Action::Help, {}, ""},
        {{"--version"}, Action::Version, {}, ""},
        // Mistakes: one message, which names the argument, and nothing to open.
        {{"a.php", "--bogus"}, Action::Error, {}, "unknown option --bogus"},
        {{"-n"}, Action::Error, {}, "unknown option -n"},
        {{""}, Action::Error, {}, "an empty argument names no file"},
        {{"ftp://anna:secret@example.org/a.php"},
         Action::Error,
         {},
         "ftp://anna:***@example.org/a.php: a password on the command line is seen by other users of the "
         "machine"},
        {{"sftp://:secret@example.org/a.php"}, Action::Error, {}, "a password on the command line"},
        {{"sftp://example.org/a.php"}, Action::Error, {}, "sftp://example.org/a.php: the URL names no user"},
        {{"ftp://anna@example.org:99999/a.php"},
         Action::Error,
         {},
         "example.org:99999/a.php: the URL's server"},
        {{"ftp://anna@example.org:ftp/a.php"}, Action::Error, {}, "the URL's server"},
        {{"ftp://anna@/a.php"}, Action::Error, {}, "the URL's server"},
        {{"ftp://anna@exa mple.org/a.php"}, Action::Error, {}, "the URL's server"},
        {{"ftp://anna@example.org"}, Action::Error, {}, "names a folder, not a file"},
        {{"ftp://anna@example.org/htdocs/"}, Action::Error, {}, "names a folder, not a file"},
        {{"ftp://anna@example.org/a%0Ab.php"}, Action::Error, {}, "holds a line break"},
        {{"http://example.org/a.php"}, Action::Error, {}, "not http://"},
        {{"file://server/share/a.txt"}, Action::Error, {}, "file:///path"},
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLine::Parse(c.args, kHere);
        const std::string shown = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(line.action, c.action) << shown << ": " << line.error;
        EXPECT_EQ(Texts(line.targets), c.opened) << shown;
        if (c.error.empty()) {
            EXPECT_EQ(line.error, "") << shown;
        } else {
            EXPECT_NE(line.error.find(c.error), std::string::npos) << shown << " said: " << line.error;
            EXPECT_EQ(line.error.find("secret"), std::string::npos) << "a password repeated: " << line.error;
        }
    }
}

TEST(CommandLineTest, AServerUrlGivesTheServerOfItsSavedSite) {
    const CommandLine line = CommandLine::Parse(
        {"--new-window", "sftp://anna.b%3A1@Example.org:2222/htdocs/a%20b.php", "ftps://anna@example.org/x"},
        kHere);
    ASSERT_EQ(line.action, Action::Open) << line.error;
    EXPECT_TRUE(line.newWindow);
    ASSERT_EQ(line.targets.size(), 2u);
    const LaunchTarget& sftp = line.targets[0];
    EXPECT_TRUE(sftp.remote);
    EXPECT_EQ(sftp.server.protocol, Protocol::Sftp);
    EXPECT_EQ(sftp.server.host, "Example.org");
    EXPECT_EQ(sftp.server.port, 2222);
    EXPECT_EQ(sftp.server.user, "anna.b:1");
    EXPECT_EQ(sftp.serverPath, "/htdocs/a b.php");
    const LaunchTarget& ftps = line.targets[1];
    EXPECT_EQ(ftps.server.protocol, Protocol::Ftps);
    EXPECT_EQ(ftps.server.EffectivePort(), 21);
    EXPECT_EQ(ftps.serverPath, "/x");
}

TEST(HandoffTest, TargetsComeBackAsTheyWereSent) {
    const CommandLine line = CommandLine::Parse(
        {"a b.php", "odd\nname.txt", "sftp://anna%3Ab%40c@example.org:2222/%23x/%25.php"}, kHere);
    ASSERT_EQ(line.action, Action::Open) << line.error;
    const std::string message = Handoff::Encode(line.targets);
    std::string why;
    EXPECT_EQ(Handoff::MessageSize(message.substr(0, message.find('\n')), why), 0u);
    EXPECT_EQ(Handoff::MessageSize(message, why), message.size());
    std::vector<LaunchTarget> read;
    ASSERT_TRUE(Handoff::Decode(message, read, why)) << why;
    EXPECT_EQ(read, line.targets);
    EXPECT_EQ(read[2].server.user, "anna:b@c");
    EXPECT_EQ(read[2].serverPath, "/#x/%.php");
}

TEST(HandoffTest, AMessageThatIsNotWholeAndRightIsRefused) {
    const auto message = [](const std::string& body, int version = Handoff::kVersion) {
        return "PENWICK-OPEN " + std::to_string(version) + " " + std::to_string(body.size()) + "\n" + body;
    };
    struct Case {
        std::string message;
        std::string why;
    };
    const Case cases[] = {
        {message(std::string("/a.php\0", 7), 2), "not one this Penwick reads"},
        {"HELLO 1 7\n/a.php", "not one this Penwick reads"},
        {"PENWICK-OPEN 1 -7\n", "not one this Penwick reads"},
        {"PENWICK-OPEN 1 99999999\n", "too long"},
        {std::string(Handoff::kMaxHeader + 1, 'x'), "no header"},
        {message(std::string("/a.php\0", 7)).substr(0, 20), "ended early"},
        {message(std::string("/a.php\0", 7)) + "x", "longer than it says"},
        {message("/a.php"), "not ended"},
        // The sender makes every path whole and keeps passwords off the wire; a message that does not
        // is no Penwick's.
        {message(std::string("a.php\0", 6)), "not a whole path"},
        {message(std::string("\0", 1)), "an empty argument"},
        {message(std::string("ftp://anna:pw@example.org/a\0", 29)), "a password"},
    };
    for (const Case& c : cases) {
        std::vector<LaunchTarget> read;
        std::string why;
        EXPECT_FALSE(Handoff::Decode(c.message, read, why)) << c.message;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.message << " said: " << why;
        EXPECT_TRUE(read.empty());
    }
}

// A user or host name with a control character in it reaches no server, neither from the command line nor
// from another Penwick's message, however it is written.
TEST(HandoffTest, AControlCharacterInTheUserOrHostNameIsRefusedOnBothWaysIn) {
    for (const ControlCharacter& c : ControlCharacters()) {
        SCOPED_TRACE(c.name);
        const struct {
            std::string url;
            std::string why;
        } cases[] = {
            {"ftp://" + ServerAddress::PercentEncode(InjectingUser(c)) + "@example.org/a.php",
             "the URL's user name holds a control character"},
            {"ftp://" + InjectingUser(c) + "@example.org/a.php",
             "the URL's user name holds a control character"},
            {"sftp://anna@example.org" + c.text + "x/a.php", "not a host name"},
        };
        for (const auto& [url, why] : cases) {
            const CommandLine line = CommandLine::Parse({url}, kHere);
            EXPECT_EQ(line.action, Action::Error) << url;
            EXPECT_NE(line.error.find(why), std::string::npos) << url << " said: " << line.error;
            const std::string body = url + '\0';
            const std::string message = "PENWICK-OPEN 1 " + std::to_string(body.size()) + "\n" + body;
            std::vector<LaunchTarget> read;
            std::string said;
            EXPECT_FALSE(Handoff::Decode(message, read, said)) << url;
            // A NUL ends a file in the message: what is before it is no file either, for its own reason.
            if (c.text.find('\0') == std::string::npos) {
                EXPECT_NE(said.find(why), std::string::npos) << url << " said: " << said;
            }
        }
    }
}
