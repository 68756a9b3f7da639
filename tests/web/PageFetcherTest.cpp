// PageFetcher against real servers on loopback: pages arrive whole, one connection serves a whole run,
// redirects are followed within the site and refused elsewhere, a page that cannot be read answers false and
// says why, a page that never comes ends at its time limit or when the caller gives it up, and a certificate
// nobody vouches for is refused.
#include "components/web/PageFetcher.h"
#include "ServerProcess.h"
#include "WebServers.h"
#include "components/text/TextBlock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class PageFetcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "penwick-web-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root + "/manual/en");
    }
    void TearDown() override { fs::remove_all(root); }

    std::string Write(const std::string& name, const std::string& text) {
        WriteWholeFile(root + "/" + name, text);
        return text;
    }

    std::string root;
};

// A stalled page: the server opens a pipe that nobody writes and waits for it.
double SecondsToFailOnStalledPage(PageFetcher& fetcher, const std::string& address) {
    const auto start = std::chrono::steady_clock::now();
    TextBlock block;
    EXPECT_FALSE(fetcher.FetchInto(address, block));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(PageFetcherTest, ReadsPagesWholeOnOneConnection) {
    const std::string pages[] = {
        Write("manual/en/a.php", "<p>Préférences — 日本語</p>\r\n<p>second line</p>"),
        Write("manual/en/big.php", std::string(300'000, 'x') + "\nend"),
        Write("manual/en/empty.php", ""),
    };
    const char* names[] = {"a.php", "big.php", "empty.php"};
    HttpServer server(root);
    PageFetcher fetcher;
    TextBlock block;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(fetcher.FetchInto(server.Address() + "/manual/en/" + names[i], block))
                << fetcher.LastError();
            EXPECT_EQ(block.Text(), pages[i]) << names[i];
        }
    EXPECT_EQ(fetcher.ConnectionsMade(), 1);

    std::unique_ptr<TextBlock> page;
    ASSERT_TRUE(fetcher.FetchPage(server.Address() + "/manual/en/a.php", page));
    EXPECT_EQ(page->Text(), pages[0]);
}

TEST_F(PageFetcherTest, FollowsRedirects) {
    // The server sends a folder's address without its '/' to the address with it.
    const std::string index = Write("manual/en/index.html", "<h1>PHP Manual</h1>");
    HttpServer server(root);
    PageFetcher fetcher;
    TextBlock block;
    ASSERT_TRUE(fetcher.FetchInto(server.Address() + "/manual/en", block)) << fetcher.LastError();
    EXPECT_EQ(block.Text(), index);
}

// A server of the site sends the index elsewhere: along the site, or to a server of someone else's, or from
// https down to http. A redirect the fetcher refuses reaches no other server and says where it was sent.
TEST_F(PageFetcherTest, RedirectsAreFollowedOnlyWithinTheSite) {
    using Scheme = RedirectServer::Scheme;
    RedirectServer other({});
    const std::string otherPort = other.Address().substr(other.Address().rfind(':'));
    RedirectServer secure(
        {{"/moved", "/manual/en/index.php"}, {"/down", "http://127.0.0.1" + otherPort + "/index.php"}},
        Scheme::Https);
    RedirectServer site({{"/moved", "/manual/en/index.php"},
                         {"/up", secure.Address() + "/manual/en/index.php"},
                         {"/other-port", other.Address() + "/index.php"},
                         {"/other-host", "http://localhost" + otherPort + "/index.php"},
                         {"/other-scheme", "ftp://127.0.0.1" + otherPort + "/index.php"}});
    struct Case {
        std::string address;
        std::string page;  // empty: refused
        std::string sentTo;
    } cases[] = {
        {site.Address() + "/moved", "page at /manual/en/index.php", ""},
        {site.Address() + "/up", "page at /manual/en/index.php", ""},
        {secure.Address() + "/moved", "page at /manual/en/index.php", ""},
        {site.Address() + "/other-port", "", other.Address() + "/index.php"},
        {site.Address() + "/other-host", "", "http://localhost" + otherPort + "/index.php"},
        {site.Address() + "/other-scheme", "", "ftp://127.0.0.1" + otherPort + "/index.php"},
        {secure.Address() + "/down", "", "http://127.0.0.1" + otherPort + "/index.php"},
    };
    PageFetcher fetcher;
    fetcher.SetCaFile(secure.CertificateFile());
    for (const Case& c : cases) {
        TextBlock block;
        const bool read = fetcher.FetchInto(c.address, block);
        EXPECT_EQ(read, !c.page.empty()) << c.address << ": " << fetcher.LastError();
        EXPECT_EQ(block.Text(), c.page) << c.address;
        if (!c.sentTo.empty()) {
            EXPECT_NE(fetcher.LastError().find("sent the page on to " + c.sentTo), std::string::npos)
                << fetcher.LastError();
        }
    }
    EXPECT_EQ(other.Requests("/index.php"), 0);
    EXPECT_EQ(secure.Requests("/index.php"), 0);
}

TEST_F(PageFetcherTest, APageThatCannotBeReadAnswersFalseAndSaysWhy) {
    const std::string good = Write("manual/en/good.php", "<p>good</p>");
    HttpServer server(root);
    const std::string nobody = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort());
    struct Case {
        std::string address;
        const char* why;
    } cases[] = {
        {server.Address() + "/manual/en/missing.php", "the server answered 404"},
        {nobody + "/manual/en/good.php", "connect"},
        // Only web addresses: a setting or an index line never makes it read a local file.
        {"file://" + root + "/manual/en/good.php", "file"},
        {"not an address", ""},
    };
    PageFetcher fetcher;
    TextBlock block;
    for (const Case& c : cases) {
        block.SetText("what the block held before");
        EXPECT_FALSE(fetcher.FetchInto(c.address, block)) << c.address;
        EXPECT_EQ(block.Text(), "") << c.address;
        EXPECT_NE(fetcher.LastError().find(c.why), std::string::npos) << fetcher.LastError();
        EXPECT_FALSE(fetcher.LastError().empty()) << c.address;
        // The next page is read as if nothing had happened.
        ASSERT_TRUE(fetcher.FetchInto(server.Address() + "/manual/en/good.php", block))
            << fetcher.LastError();
        EXPECT_EQ(block.Text(), good);
    }
}

TEST_F(PageFetcherTest, AStalledPageEndsAtItsTimeLimitOrWhenGivenUp) {
    ASSERT_EQ(mkfifo((root + "/manual/en/stalled.php").c_str(), 0644), 0);
    HttpServer server(root);
    const std::string address = server.Address() + "/manual/en/stalled.php";

    PageFetcher timed;
    timed.SetTimeout(std::chrono::milliseconds(300));
    EXPECT_LT(SecondsToFailOnStalledPage(timed, address), 5);
    EXPECT_NE(timed.LastError().find("timed out"), std::string::npos) << timed.LastError();

    PageFetcher givenUp;
    givenUp.SetProgress([](uint64_t) { return false; });
    EXPECT_LT(SecondsToFailOnStalledPage(givenUp, address), 5);
    EXPECT_EQ(givenUp.LastError(), "cancelled");
}

TEST_F(PageFetcherTest, RefusesACertificateNobodyVouchesFor) {
    HttpsServer server;
    PageFetcher fetcher;
    TextBlock block;
    EXPECT_FALSE(fetcher.FetchInto(server.Address() + "/", block));
    EXPECT_NE(fetcher.LastError().find("certificate"), std::string::npos) << fetcher.LastError();
}
