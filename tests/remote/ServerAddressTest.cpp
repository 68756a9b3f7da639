// ServerAddress: the form users read (and full paths keep), the URL libcurl gets, and reading full paths
// back. No server needed.
#include "components/remote/ServerAddress.h"

#include "components/base/Failure.h"
#include "support/ControlCharacters.h"

#include <gtest/gtest.h>

namespace {

// Port 0 stands for a port that was not given: EffectivePort then falls back to the protocol's
// own. The fields are set as they come, with no check, so the tests below can also build addresses
// that Parse would refuse.
ServerAddress Make(Protocol protocol, const std::string& host, int port = 0, const std::string& user = {}) {
    ServerAddress address;
    address.protocol = protocol;
    address.host = host;
    address.port = port;
    address.user = user;
    return address;
}

// A port of 0 yields 21 for FTP and FTPS and 22 for SFTP; a port that was given wins, so SFTP with
// 2222 stays 2222.
TEST(ServerAddressTest, PortAndSchemeFollowTheProtocol) {
    const struct {
        Protocol protocol;
        int port, effective;
        const char* scheme;
    } cases[] = {
        {Protocol::Ftp, 0, 21, "ftp"},        {Protocol::Ftps, 0, 21, "ftps"},
        {Protocol::Sftp, 0, 22, "sftp"},      {Protocol::Ftp, 2121, 2121, "ftp"},
        {Protocol::Sftp, 2222, 2222, "sftp"},
    };
    for (const auto& c : cases) {
        ServerAddress address = Make(c.protocol, "example.org", c.port);
        EXPECT_EQ(address.EffectivePort(), c.effective);
        EXPECT_EQ(address.SchemeName(), c.scheme);
    }
}

// The port is dropped when it equals the protocol's default, even if it was given: SFTP with 22
// shows none, 2222 stays. FTPS defaults to 21 here, so 990 has to be shown. A user name may itself
// hold an @ and is written as it is, which leaves the last @ as the one before the host. An IPv6
// host gets brackets, or its colons would run into the port.
TEST(ServerAddressTest, DisplayLeavesOutWhatGoesWithoutSaying) {
    const struct {
        ServerAddress address;
        const char* display;
    } cases[] = {
        {Make(Protocol::Sftp, "example.org", 2222, "anna"), "sftp://anna@example.org:2222"},
        {Make(Protocol::Sftp, "example.org", 22, "anna"), "sftp://anna@example.org"},
        {Make(Protocol::Ftp, "example.org"), "ftp://example.org"},
        {Make(Protocol::Ftps, "example.org", 21, "anna"), "ftps://anna@example.org"},
        {Make(Protocol::Ftps, "example.org", 990, "anna"), "ftps://anna@example.org:990"},
        {Make(Protocol::Ftp, "ftp.example.org", 0, "anna@example.org"),
         "ftp://anna@example.org@ftp.example.org"},
        {Make(Protocol::Ftp, "::1", 2121), "ftp://[::1]:2121"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.address.Display(), c.display);
}

TEST(ServerAddressTest, UrlsEncodeEverySegmentAndKeepUserAndPasswordOut) {
    const struct {
        ServerAddress address;
        const char* path;
        const char* url;
    } cases[] = {
        // FTP paths count from the server's root, not the login folder: the first slash goes encoded.
        {Make(Protocol::Ftp, "example.org", 0, "anna"), "/htdocs/a.php",
         "ftp://example.org:21/%2Fhtdocs/a.php"},
        {Make(Protocol::Ftp, "example.org"), "/", "ftp://example.org:21/%2F"},
        {Make(Protocol::Ftp, "example.org"), "/htdocs/", "ftp://example.org:21/%2Fhtdocs/"},
        {Make(Protocol::Ftp, "example.org"), "relative/a.php", "ftp://example.org:21/relative/a.php"},
        {Make(Protocol::Ftps, "example.org", 2121, "anna"), "/a.php", "ftp://example.org:2121/%2Fa.php"},
        {Make(Protocol::Sftp, "example.org", 0, "anna"), "/var/www/a.php",
         "sftp://example.org:22/var/www/a.php"},
        {Make(Protocol::Sftp, "example.org"), "/var/www/", "sftp://example.org:22/var/www/"},
        {Make(Protocol::Sftp, "example.org"), "/a b/c#d%e?f.php",
         "sftp://example.org:22/a%20b/c%23d%25e%3Ff.php"},
        {Make(Protocol::Sftp, "example.org"), "/caf\xc3\xa9-_.~x", "sftp://example.org:22/caf%C3%A9-_.~x"},
        {Make(Protocol::Sftp, "example.org"), "/a+b;c@d:e", "sftp://example.org:22/a%2Bb%3Bc%40d%3Ae"},
        {Make(Protocol::Sftp, "::1", 2222), "/a", "sftp://[::1]:2222/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.address.UrlFor(c.path), c.url) << c.path;
}

// FTP commands end at a line break, so a path holding one could be cut short and its rest read as
// a further command. A lone \n or \r is refused just like the pair.
TEST(ServerAddressTest, APathWithALineBreakHasNoUrl) {
    ServerAddress address = Make(Protocol::Ftp, "example.org");
    for (const char* path : {"/a\nb", "/a\rb", "/dir\r\n/a.php"}) {
        try {
            address.UrlFor(path);
            // Records the failure without leaving the loop, so the remaining paths are still
            // tried.
            ADD_FAILURE() << "no Failure";
        } catch (const Failure& failure) {
            EXPECT_NE(failure.Description().find("line break"), std::string::npos) << failure.Description();
        }
    }
}

// Key works with the effective port: 0 and 21 give the same FTP key.
TEST(ServerAddressTest, KeysTellServersApart) {
    ServerAddress base = Make(Protocol::Ftp, "example.org", 0, "anna");
    EXPECT_EQ(base.Key(), Make(Protocol::Ftp, "example.org", 21, "anna").Key());
    // Each of these differs from base in one part only. The SFTP one is given port 21 so that the
    // protocol alone has to tell it apart.
    for (const ServerAddress& other :
         {Make(Protocol::Ftps, "example.org", 0, "anna"), Make(Protocol::Sftp, "example.org", 21, "anna"),
          Make(Protocol::Ftp, "example.org", 2121, "anna"), Make(Protocol::Ftp, "example.org", 0, "bob"),
          Make(Protocol::Ftp, "example.com", 0, "anna")})
        EXPECT_NE(base.Key(), other.Key()) << other.Display();
}

// Parse takes the path literally: spaces and # stay, and %25 is not decoded to %. The user name
// ends at the last @ before the host, and an address without a path reads as the root folder.
TEST(ServerAddressTest, FullPathsReadBackAsWritten) {
    const struct {
        const char* fullPath;
        ServerAddress address;
        const char* path;
    } cases[] = {
        {"sftp://anna@example.org:2222/htdocs/index.php", Make(Protocol::Sftp, "example.org", 2222, "anna"),
         "/htdocs/index.php"},
        {"ftp://anna@127.0.0.1/dir with space/a #1.php", Make(Protocol::Ftp, "127.0.0.1", 0, "anna"),
         "/dir with space/a #1.php"},
        {"ftps://example.org", Make(Protocol::Ftps, "example.org"), "/"},
        {"ftp://example.org/100%25.php", Make(Protocol::Ftp, "example.org"), "/100%25.php"},
        {"ftp://anna@example.org@ftp.example.org/a",
         Make(Protocol::Ftp, "ftp.example.org", 0, "anna@example.org"), "/a"},
        {"sftp://[::1]:2222/a", Make(Protocol::Sftp, "::1", 2222), "/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fullPath);
        ServerAddress address;
        std::string path;
        // Has to be an ASSERT: the checks below mean something only once Parse has filled address
        // and path.
        ASSERT_TRUE(ServerAddress::Parse(c.fullPath, address, path));
        // Comparing keys lets a port missing from the text match whether it is held as 0 or as the
        // default.
        EXPECT_EQ(address.Key(), c.address.Key());
        EXPECT_EQ(address.user, c.address.user);
        // The one row whose path is / is written without that slash, so the check below adds it to
        // the expected text.
        EXPECT_EQ(path, c.path);
        // What Parse reads, Display writes back.
        EXPECT_EQ(address.Display() + path, c.fullPath + std::string(path == std::string("/") ? "/" : ""));
    }
}

// Refused are a missing or unknown scheme, a single slash after the colon, an empty host with or
// without a user, and a port that is 0, not a number or above 65535.
TEST(ServerAddressTest, AnythingElseIsNotAFullPath) {
    for (const char* text :
         {"/var/www/a.php", "C:\\site\\a.php", "http://example.org/a", "ftp:/example.org/a", "ftp://",
          "ftp:///a", "ftp://anna@/a", "sftp://example.org:0/a", "sftp://example.org:x/a",
          "sftp://example.org:70000/a", "FTPX://example.org/a"}) {
        ServerAddress address;
        std::string path;
        EXPECT_FALSE(ServerAddress::Parse(text, address, path)) << text;
    }
}

TEST(ServerAddressTest, AControlCharacterInTheUserOrHostNameIsRefusedNamingTheField) {
    for (const ControlCharacter& c : ControlCharacters()) {
        SCOPED_TRACE(c.name);
        const struct {
            ServerAddress address;
            std::string field;
        } cases[] = {
            {Make(Protocol::Ftp, "example.org", 0, InjectingUser(c)), "the user name"},
            {Make(Protocol::Sftp, "example.org" + c.text + "x", 0, "anna"), "the host name"},
        };
        for (const auto& [address, field] : cases) {
            EXPECT_EQ(address.FieldWithControlCharacter(), field);
            try {
                address.RefuseControlCharacters();
                ADD_FAILURE() << field << " was let through";
            } catch (const Failure& failure) {
                const std::string said = failure.Description();
                EXPECT_NE(said.find(field + " holds a control character"), std::string::npos) << said;
                // The message names the field but must not repeat the character, which would
                // otherwise reach whatever shows the text.
                EXPECT_FALSE(ServerAddress::HoldsControlCharacter(said)) << said;
            }
        }
        // Full paths come back from recent files and session records: such a one names no server.
        ServerAddress read;
        std::string path;
        // The user name is tried percent-encoded as well as raw, so encoding a control character
        // does not carry it past Parse.
        for (const std::string& fullPath :
             {"ftp://" + ServerAddress::PercentEncode(InjectingUser(c)) + "@example.org/a.php",
              "ftp://" + InjectingUser(c) + "@example.org/a.php",
              "sftp://anna@example.org" + c.text + "/a.php"})
            EXPECT_FALSE(ServerAddress::Parse(fullPath, read, path)) << fullPath;
    }
    // Bytes above 0x7F, as in the UTF-8 form of an umlaut, are not control characters; a check
    // comparing them as signed chars would see negative numbers and refuse them.
    for (const char* user : {"anna", "anna@example.org", "j\xc3\xbcrgen", "anna b", "~a-b_c.d"}) {
        const ServerAddress address = Make(Protocol::Ftp, "example.org", 0, user);
        EXPECT_EQ(address.FieldWithControlCharacter(), "") << user;
        EXPECT_NO_THROW(address.RefuseControlCharacters()) << user;
    }
}

// The raw path holds a % of its own, which shows that decoding runs once: %25 turns back into %
// and stops there.
TEST(ServerAddressTest, PercentCodingGoesBothWays) {
    const std::string raw = "/a b/#%?/caf\xc3\xa9";
    EXPECT_EQ(ServerAddress::PercentEncodePath(raw), "/a%20b/%23%25%3F/caf%C3%A9");
    EXPECT_EQ(ServerAddress::PercentDecode(ServerAddress::PercentEncodePath(raw)), raw);
    // A % without two hex digits after it stays as it is, whether the text ends too early or the
    // characters are not hex.
    EXPECT_EQ(ServerAddress::PercentDecode("100%"), "100%");
    EXPECT_EQ(ServerAddress::PercentDecode("%zz%4"), "%zz%4");
}

}  // namespace
