// The PHP function index builder against a loopback web server serving pages in the shape of the PHP
// manual: both files byte for byte, PHPFunctionIndex.txt standing in for the index page, nothing written
// when there is no index to work from, Cancel leaving the earlier PHPDeclares.txt as it was, and a file
// that cannot be written said so instead of "Done".
#include "MainWindowFixture.h"
#include "WebServers.h"
#include "WhenShown.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string kSite = PENWICK_SOURCE_DIR "/tests/php/PhpIndexSite";
const std::string kExpected = PENWICK_SOURCE_DIR "/tests/php/PhpIndexExpected/";
const std::string kPages = "/manual/en/";
const std::string kIndexPage = kPages + "indexes.functions.php";

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement) {
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size()))
        text.replace(at, find.size(), replacement);
}

// Presses Cancel on the progress window as soon as it shows.
void CancelWhenProgressShows() {
    WhenProgressShows([](QWidget* w) { w->findChild<QPushButton*>()->click(); });
}

}  // namespace

class PhpIndexTest : public MainWindowFixture {
protected:
    // Serves a copy of the manual's pages, to which a test may add, and starts the window on it.
    void ServeManual() {
        fs::copy(kSite, Site(), fs::copy_options::recursive);
        server = std::make_unique<HttpServer>(Site());
        StartOn(server->Address());
    }
    void StartOn(const std::string& site) {
        window.reset();
        environment.phpManualSite = QString::fromStdString(site);
        Start();
    }
    void Run() { window->Commands().Run("parse-php-documentation"); }

    std::string Site() const { return dir.filePath("site").toStdString(); }
    std::string Program(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string Status() const { return window->StatusText().toStdString(); }
    std::string BoxTexts() const { return platform.BoxTexts().join(" | ").toStdString(); }

    std::unique_ptr<HttpServer> server;
};

TEST_F(PhpIndexTest, BuildsTheIndexAndTheDeclarationsFromTheManual) {
    ServeManual();
    Run();
    EXPECT_EQ(ReadFile(Program("PHPFunctionIndex.txt")), ReadFile(kExpected + "PHPFunctionIndex.txt"));
    EXPECT_EQ(ReadFile(Program("PHPDeclares.txt")), ReadFile(kExpected + "PHPDeclares.txt"));
    EXPECT_EQ(Status(), "function.zend-version.php (page 12 of 12)");
    EXPECT_EQ(BoxTexts(), "Done\n\n1 of 12 function pages could not be read.");
    EXPECT_EQ(server->Requests(kPages + "function.missing.php"), 1);
    EXPECT_EQ(platform.GetMousePointer(window.get()), MousePointer::Default);

    // The next run takes the index from the file and fetches the index page no more.
    fs::remove(Program("PHPDeclares.txt"));
    Run();
    EXPECT_EQ(server->Requests(kIndexPage), 1);
    EXPECT_EQ(ReadFile(Program("PHPDeclares.txt")), ReadFile(kExpected + "PHPDeclares.txt"));
}

TEST_F(PhpIndexTest, AnIndexFileIsUsedAsItStands) {
    ServeManual();
    const std::string fullAddress = server->Address() + kPages + "function.abs.php";
    struct Case {
        const char* what;
        std::string index;         // {page} stands for fullAddress
        std::string declarations;  // what PHPDeclares.txt then holds
        std::string status;        // empty: the status line keeps what it showed before
    } cases[] = {
        {"edited by hand, with CRLF breaks and a line that is a full address",
         "function.trim.php\r\nfunction.implode.php\r\n{page}\r\n",
         "trim(string $string, string $characters = \" \\n\\r\\t\\v\\x00\"): string\n"
         "implode(string $separator, array $array): string\n"
         "implode(array $array): string\n",
         "{page} (page 3 of 3)"},
        {"empty", "", "", ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaceAll(c.index, "{page}", fullAddress);
        ReplaceAll(c.status, "{page}", fullAddress);
        WriteFile("PHPFunctionIndex.txt", c.index);
        WriteFile("PHPDeclares.txt", "from an earlier run\n");
        const std::string before = Status();
        Run();
        EXPECT_EQ(ReadFile(Program("PHPDeclares.txt")), c.declarations);
        EXPECT_EQ(ReadFile(Program("PHPFunctionIndex.txt")), c.index);
        EXPECT_EQ(Status(), c.status.empty() ? before : c.status);
    }
    EXPECT_EQ(BoxTexts(), "Done\n\n1 of 3 function pages could not be read. | Done");
    EXPECT_EQ(server->Requests(kIndexPage), 0);
    // The full address went behind the pages' folder unchanged: a doubled address, which the site lacks.
    EXPECT_EQ(server->Requests(kPages + fullAddress), 1);
}

TEST_F(PhpIndexTest, WithoutAnIndexToWorkFromNothingIsWritten) {
    fs::create_directories(Site() + "/missing" + kPages);
    fs::create_directories(Site() + "/nolinks" + kPages);
    WriteWholeFile(
        Site() + "/nolinks" + kIndexPage,
        "<html><body><a href=\"function.abs.php\">abs</a> <a href=\"index.php\" class=\"link\">Manual</a>"
        "</body></html>");
    HttpServer web(Site());
    const std::string nobody = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort());
    struct Case {
        std::string site;
        std::string message;  // what the box says it starts with
    } cases[] = {
        {web.Address() + "/missing", "Cannot read the PHP function index from " + web.Address() + "/missing" +
                                         kIndexPage + ": the server answered 404\nNothing was written."},
        {web.Address() + "/nolinks", "The page " + web.Address() + "/nolinks" + kIndexPage +
                                         " links to no function pages.\nNothing was written."},
        {nobody, "Cannot read the PHP function index from " + nobody + kIndexPage + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        WriteFile("PHPDeclares.txt", "from an earlier run\n");
        platform.boxes.clear();
        StartOn(c.site);
        Run();
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_TRUE(platform.boxes[0].text.startsWith(QString::fromStdString(c.message)))
            << platform.boxes[0].text.toStdString();
        EXPECT_EQ(ReadFile(Program("PHPDeclares.txt")), "from an earlier run\n");
        EXPECT_FALSE(fs::exists(Program("PHPFunctionIndex.txt")));
    }
}

TEST_F(PhpIndexTest, CancelLeavesTheEarlierDeclarationsAsTheyWere) {
    ServeManual();
    // A page whose server never answers: it opens a pipe that nobody writes.
    ASSERT_EQ(mkfifo((Site() + kPages + "function.stalled.php").c_str(), 0644), 0);
    WriteFile("PHPFunctionIndex.txt", "function.abs.php\nfunction.stalled.php\nfunction.trim.php\n");
    WriteFile("PHPDeclares.txt", "from an earlier run\n");
    CancelWhenProgressShows();
    Run();
    EXPECT_EQ(ReadFile(Program("PHPDeclares.txt")), "from an earlier run\n");
    EXPECT_EQ(Status(), "Cancelled at function.stalled.php (page 2 of 3); PHPDeclares.txt was not written.");
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(server->Requests(kPages + "function.trim.php"), 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path().toStdString()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PHPDeclares.txt", "PHPFunctionIndex.txt", "site"}));
}

TEST_F(PhpIndexTest, ADeclarationsFileThatCannotBeWrittenIsSaidInsteadOfDone) {
    WriteFile("PHPFunctionIndex.txt", "");
    fs::create_directory(Program("PHPDeclares.txt"));  // a folder where the file should go
    Start();
    Run();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.startsWith(
        QString::fromStdString("Cannot write " + Program("PHPDeclares.txt"))))
        << platform.boxes[0].text.toStdString();
}
