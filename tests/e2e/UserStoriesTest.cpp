// What a user does with Penwick, done as a user does it: the real program on a display of its own, real
// keys and clicks, real dialogs, real servers on loopback. Each test asserts only what the user could see
// or find afterwards: windows and their titles, where typed text landed, the bytes of files on disk and
// on the servers.
#include "ClosedToNewFiles.h"
#include "Desktop.h"
#include "LoopbackServers.h"
#include "PenwickProcess.h"
#include "components/base/Failure.h"
#include "php/PhpErrorsSite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

namespace {
// Every question and failure box, and the progress window, carry the program's title.
const char* const kBoxTitle = "^Kestrow_Penwick$";
const std::string kProgress = "transferProgress";  // the progress window's X window role

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A big text file: numbered lines, so any change shows.
std::string BigText(size_t bytes) {
    std::string text;
    text.reserve(bytes + 64);
    for (int n = 1; text.size() < bytes; ++n)
        text += "line " + std::to_string(n) + " of a file that takes a while to move\n";
    return text;
}

class UserStories : public testing::Test {
protected:
    void SetUp() override {
        penwick = std::make_unique<PenwickProcess>(desktop);
        ASSERT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == penwick->Window(); }));
    }

    void TearDown() override {
        if (!HasFailure()) return;
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::cerr << "The screen at the end: " << desktop.SaveScreenshot(name) << "\nPenwick said:\n"
                  << penwick->Output() << std::endl;
    }

    std::string Folder(const std::string& name) {
        const std::string path = desktop.PathOf(name);
        std::filesystem::create_directories(path);
        return path;
    }

    // Waits for a window and for it to have the keyboard, as the window manager gives it to a new one.
    std::string Await(const std::string& titleRegex, const std::vector<std::string>& skip = {}) {
        return Active(desktop.WaitForWindow(titleRegex, [&](const std::string& window) {
            return std::find(skip.begin(), skip.end(), window) == skip.end();
        }));
    }

    std::string Active(const std::string& window) {
        if (!WaitUntil([&] { return desktop.ActiveWindow() == window; }))
            ADD_FAILURE() << "The window " << desktop.Title(window) << " never got the keyboard.";
        return window;
    }

    // A question or a failure box. The progress window has the same title, and may be there as well.
    std::string AwaitBox(const std::vector<std::string>& skip = {}) {
        return Active(desktop.WaitForWindow(kBoxTitle, [&](const std::string& window) {
            return std::find(skip.begin(), skip.end(), window) == skip.end() &&
                   desktop.Role(window) != kProgress;
        }));
    }

    std::string AwaitProgress() {
        return Active(desktop.WaitForWindow(
            kBoxTitle, [&](const std::string& window) { return desktop.Role(window) == kProgress; }));
    }

    // Waits for the first row of the Errors pane and clicks it. The rows are links, drawn in the link
    // colour in the pane at the right of the editor.
    bool ClickFirstErrorsRow() {
        const WindowBox window = desktop.Box(penwick->Window());
        const WindowBox pane{window.width / 2, 0, window.width / 2, window.height};
        Picture::Spot row;
        const bool shown = WaitUntil([&] {
            row = desktop.Capture(penwick->Window())
                      .Find([](int r, int g, int b) { return b > 200 && r < 60 && g < 60; }, pane);
            return row.x >= 0;
        });
        if (shown) desktop.Click(penwick->Window(), row.x + 2, row.y);
        return shown;
    }

    // File > Open > Open From Network, and the file's path typed into the file dialog.
    void OpenLocalFile(const std::string& path) {
        desktop.Key("alt+f Return Down Return");
        const std::string dialog = Await("^Open", {penwick->Window()});
        desktop.Type(path);
        desktop.Key("Return");
        ASSERT_TRUE(desktop.WaitUntilGone(dialog));
    }

    // Fills the connection dialog by its keys: protocol (0 FTP, 1 FTPS, 2 SFTP), server and login.
    void FillConnection(int protocol, const ServerLogin& login, const std::string& keyFile = {}) {
        Await("^Connect to a server$");
        desktop.Key("alt+r Home");
        for (int n = 0; n < protocol; ++n)
            desktop.Key("Down");
        std::vector<std::pair<const char*, std::string>> fields = {{"alt+h", login.host},
                                                                   {"alt+p", std::to_string(login.port)},
                                                                   {"alt+u", login.user},
                                                                   {"alt+w", login.password}};
        if (!keyFile.empty()) fields.emplace_back("alt+k", keyFile);  // its row shows for SFTP only
        for (const auto& [key, text] : fields) {
            desktop.Key(std::string(key) + " ctrl+a BackSpace");
            if (!text.empty()) desktop.Type(text);
        }
        desktop.Key("Return");
    }

    // In the server browser: goes to the folder and chooses the file there by typing its name.
    void ChooseOnServer(const std::string& folder, const std::string& name) {
        const std::string browser = Await("^Open from ");
        desktop.Key("ctrl+a");
        desktop.Type(folder);
        desktop.Key("Return");  // lists the folder and puts the keyboard in the list
        desktop.Type(name);
        desktop.Key("Return");
        ASSERT_TRUE(desktop.WaitUntilGone(browser));
    }

    // Waits until the editor shows text between these heights (fractions of the window's): the sign that
    // an open has finished, for the keys that come next go to the window only then.
    ::testing::AssertionResult EditorShowsText(double top, double bottom) {
        const WindowBox window = desktop.Box(penwick->Window());
        const WindowBox band{window.width * 7 / 100, int(window.height * top), window.width / 2,
                             int(window.height * (bottom - top))};
        // Text is dark or coloured; the page and the caret line are light grey.
        const auto dark = [](int r, int g, int b) { return std::min({r, g, b}) < 150; };
        if (WaitUntil([&] { return desktop.Capture(penwick->Window()).Find(dark, band).x >= 0; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "no text shown; the screen: " << desktop.SaveScreenshot("no-text");
    }

    // Everything Penwick keeps in its settings folder, as one text.
    std::string SettingsText() {
        std::string text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(desktop.ConfigFolder()))
            if (entry.is_regular_file()) text += ReadWholeFile(entry.path().string());
        return text;
    }

    // Clicks the button at the right end of a box's button row, or the one left of it (place 1).
    void ClickButton(const std::string& window, int placeFromRight) {
        const WindowBox box = desktop.Box(window);
        desktop.Click(window, box.width - kButtonRight - placeFromRight * kButtonStep,
                      box.height - kButtonUp);
    }
    static constexpr int kButtonRight = 50, kButtonStep = 90, kButtonUp = 25;

    // Waits until the file holds exactly these bytes.
    ::testing::AssertionResult FileBecomes(const std::string& path, const std::string& bytes) {
        if (WaitUntil([&] { return ReadWholeFile(path) == bytes; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << path << " holds:\n" << ReadWholeFile(path).substr(0, 400);
    }

    Desktop desktop;
    std::unique_ptr<PenwickProcess> penwick;
};

TEST_F(UserStories, TypingRightAfterStartUpGoesIntoTheEditor) {
    desktop.Type("hello");
    // Only an edited text makes closing ask whether to save it.
    desktop.Key("alt+F4");
    std::string question = Await("^Save\\?$");
    desktop.Key("Escape");  // Cancel: Penwick stays, with the text
    EXPECT_TRUE(desktop.WaitUntilGone(question));
    Active(penwick->Window());
    EXPECT_TRUE(penwick->Running());
    desktop.Key("alt+F4");
    question = Await("^Save\\?$");
    desktop.Key("alt+n");  // No: the changes are dropped and Penwick ends
    EXPECT_TRUE(desktop.WaitUntilGone(question));
    EXPECT_TRUE(penwick->WaitForExit());
}

TEST_F(UserStories, EscapeInTheCloseQuestionKeepsTheTabAndItsText) {
    const std::string path = desktop.PathOf("page.php");
    WriteWholeFile(path, "<?php echo 1;\n");
    OpenLocalFile(path);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Type("X");
    desktop.Key("ctrl+w");
    const std::string question = Await("^Save\\?$");
    desktop.Key("Escape");
    ASSERT_TRUE(desktop.WaitUntilGone(question));
    Active(penwick->Window());
    desktop.Type("Y");  // the tab is still there, its text too, and it has the keyboard
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(path, "XY<?php echo 1;\n"));
}

TEST_F(UserStories, CancelAtTheSecondQuestionOfExitKeepsPenwickAndBothTabs) {
    const std::string a = desktop.PathOf("a.txt"), b = desktop.PathOf("b.txt");
    WriteWholeFile(a, "alpha\n");
    WriteWholeFile(b, "beta\n");
    OpenLocalFile(a);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Type("A");
    OpenLocalFile(b);
    desktop.Type("B");
    desktop.Key("ctrl+q");
    const std::string first = Await("^Save\\?$");
    desktop.Key("alt+n");  // b.txt: No
    ASSERT_TRUE(desktop.WaitUntilGone(first));
    const std::string second = Await("^Save\\?$");
    desktop.Key("Escape");  // a.txt: Cancel, and the whole Exit with it
    ASSERT_TRUE(desktop.WaitUntilGone(second));
    Active(penwick->Window());
    EXPECT_TRUE(penwick->Running());
    desktop.Key("ctrl+s");  // b.txt is shown again, its edit kept
    EXPECT_TRUE(FileBecomes(b, "Bbeta\n"));
    desktop.Key("ctrl+shift+Tab ctrl+s");
    EXPECT_TRUE(FileBecomes(a, "Aalpha\n"));
}

TEST_F(UserStories, TextTypedBeforeAKillComesBackAtTheNextStart) {
    const std::string path = desktop.PathOf("page.php");
    WriteWholeFile(path, "<?php echo 1;\n");
    OpenLocalFile(path);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Type("X");
    desktop.Key("ctrl+n");
    desktop.Type("a new tab");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // at most a second is at risk
    penwick->Kill();
    penwick = std::make_unique<PenwickProcess>(desktop);
    Active(penwick->Window());
    EXPECT_EQ(ReadWholeFile(path), "<?php echo 1;\n");  // nothing written until the user saves
    // Both tabs are back, changed; typing goes on where it stopped, in the tab that was shown last.
    desktop.Type("!");
    desktop.Key("ctrl+shift+Tab");
    desktop.Type("Y");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(path, "XY<?php echo 1;\n"));
    desktop.Key("ctrl+Tab ctrl+s");
    const std::string where = Await("^Save where\\?$");
    desktop.Key("Escape");
    ASSERT_TRUE(desktop.WaitUntilGone(where));
    desktop.Key("ctrl+q");
    const std::string question = Await("^Save\\?$");
    desktop.Key("alt+n");
    EXPECT_TRUE(desktop.WaitUntilGone(question));
    EXPECT_TRUE(penwick->WaitForExit());
    // A clean Exit leaves no journal: the next start has nothing to bring back.
    penwick = std::make_unique<PenwickProcess>(desktop);
    Active(penwick->Window());
    desktop.Key("ctrl+q");
    EXPECT_TRUE(penwick->WaitForExit()) << "a tab came back and asked to be saved";
}

TEST_F(UserStories, ANewTabIsSavedOnThisComputerWithCtrlS) {
    desktop.Type("draft text");
    desktop.Key("ctrl+s");
    const std::string where = Await("^Save where\\?$");
    desktop.Key("Return");  // on this computer
    ASSERT_TRUE(desktop.WaitUntilGone(where));
    const std::string dialog = Await("^Save As$", {penwick->Window()});
    const std::string path = desktop.PathOf("draft.php");
    desktop.Key("ctrl+a");
    desktop.Type(path);
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(dialog));
    EXPECT_TRUE(FileBecomes(path, "draft text"));
    Active(penwick->Window());
    desktop.Type("!");
    desktop.Key("ctrl+s");  // the tab now names the file: saved without asking
    EXPECT_TRUE(FileBecomes(path, "draft text!"));
}

TEST_F(UserStories, ThePaletteOpensTheCodeLibraryByKeysOnly) {
    desktop.Key("ctrl+shift+p");
    const std::string palette = Await("^Command Palette$");
    desktop.Type("code lib");
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(palette));
    const std::string library = Await("^Code Library$", {penwick->Window()});
    EXPECT_TRUE(desktop.Shown(library));
}

TEST_F(UserStories, CtrlShiftTabGoesBackATabAndTypingFollows) {
    // One line in a.txt, a screenful in b.txt: which one is shown can be seen.
    const std::string a = desktop.PathOf("a.txt"), b = desktop.PathOf("b.txt");
    const std::string alpha = "alpha alpha alpha alpha alpha alpha alpha alpha alpha\n";
    std::string beta;
    for (int n = 0; n < 30; ++n)
        beta += "beta beta beta beta beta beta beta beta beta beta beta\n";
    WriteWholeFile(a, alpha);
    WriteWholeFile(b, beta);
    OpenLocalFile(a);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    OpenLocalFile(b);  // three tabs now: the first one's, a.txt and b.txt
    ASSERT_TRUE(EditorShowsText(0.4, 0.7));
    desktop.Key("ctrl+shift+Tab");
    desktop.Type("A");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(a, "A" + alpha));
    desktop.Key("ctrl+shift+Tab ctrl+shift+Tab");  // round from the first tab to the last
    desktop.Type("B");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(b, "B" + beta));
}

// The pane is open before PHP writes the log: its rows come while the user looks.
TEST_F(UserStories, AnErrorsRowWrittenWhileThePaneIsOpenTakesTheCaretToItsLine) {
    PhpErrorsSite site(Folder("site"));
    const std::string page = site.Path("index.php");
    const std::string before = ReadWholeFile(page);
    OpenLocalFile(page);
    ASSERT_TRUE(EditorShowsText(0.25, 0.33));
    desktop.Key("F8");
    site.Run("index.php");  // its first entry: line 2
    ASSERT_TRUE(ClickFirstErrorsRow()) << "no Errors row shown";
    desktop.Type("ONE");
    desktop.Key("F8");  // the pane closes; typing goes on in the text
    desktop.Type("TWO");
    desktop.Key("ctrl+s");
    std::string expected = before;
    expected.insert(expected.find('\n') + 1, "ONETWO");
    EXPECT_TRUE(FileBecomes(page, expected));
}

TEST_F(UserStories, CtrlHReplacesAllAndOneCtrlZTakesItBack) {
    const std::string path = desktop.PathOf("words.txt");
    const std::string text = "alpha one\nalpha two\nbeta alpha three\n";
    WriteWholeFile(path, text);
    OpenLocalFile(path);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    // The keyboard is in Find; Tab goes on to Replace, then past Find Next and Replace to Replace All.
    desktop.Key("ctrl+h");
    desktop.Type("alpha");
    desktop.Key("Tab");
    desktop.Type("omega");
    desktop.Key("Tab Tab Tab space");
    desktop.Key("Escape");  // the bar closes and the text has the keyboard again
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(path, "omega one\nomega two\nbeta omega three\n"));
    desktop.Key("ctrl+z ctrl+Home");
    desktop.Type("X");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(path, "X" + text));
}

TEST_F(UserStories, FtpsCertificateQuestionTakesEscapeAndClicks) {
    const std::string root = Folder("ftps");
    WriteWholeFile(root + "/index.html", "<p>hi</p>\n");
    FtpsServer ftps(root);
    const std::string pin =
        "sha256//" + Trimmed(RunOrFail({"/bin/sh", "-c",
                                        "openssl x509 -in '" + ftps.CertificateFile() +
                                            "' -pubkey -noout | openssl pkey -pubin -outform der | "
                                            "openssl dgst -sha256 -binary | base64 -w0"},
                                       "work out the certificate's pin"));
    // Escape says No: nothing is trusted, and Penwick says it did not connect.
    desktop.Key("alt+f Return Return");
    FillConnection(1, ftps.Login());
    const std::string question = AwaitBox();
    desktop.Key("Escape");
    ASSERT_TRUE(desktop.WaitUntilGone(question));
    const std::string failure = AwaitBox({question});
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(failure));
    EXPECT_EQ(SettingsText().find(pin), std::string::npos);

    // A click on Yes trusts it: the server's files are listed, and its pin is remembered.
    desktop.Key("alt+f Return Return");
    FillConnection(1, ftps.Login());
    const std::string again = AwaitBox();
    ClickButton(again, 1);
    const std::string browser = Await("^Open from ftps://");
    EXPECT_NE(SettingsText().find(pin), std::string::npos);
    desktop.Key("Escape");
    EXPECT_TRUE(desktop.WaitUntilGone(browser));
}

TEST_F(UserStories, SftpNewHostKeyIsAcceptedWithEnter) {
    const std::string root = Folder("sftp");
    WriteWholeFile(root + "/page.php", "<?php echo 1;\n");
    SftpServer sftp(root);
    desktop.Key("alt+f Return Return");
    ServerLogin login = sftp.Login();
    login.password.clear();
    FillConnection(2, login, sftp.PrivateKeyFile());
    const std::string question = AwaitBox();
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(question));
    ChooseOnServer(root, "page.php");
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    // The key is remembered in Penwick's own known_hosts.
    const std::string key = sftp.KnownHostsLine().substr(sftp.KnownHostsLine().find(' ') + 1);
    EXPECT_NE(SettingsText().find(Trimmed(key)), std::string::npos);
    desktop.Type("X");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(root + "/page.php", "X<?php echo 1;\n"));
}

// A slow server: 20 MB take twenty seconds each way.
constexpr int kSlow = 1 << 20;
constexpr size_t kBigFile = 20u << 20;
constexpr auto kCancelTime = std::chrono::milliseconds(1500);  // a second, and the time to look

TEST_F(UserStories, ClickingCancelStopsAReadFromASlowServer) {
    const std::string root = Folder("ftp");
    const std::string big = BigText(kBigFile);
    WriteWholeFile(root + "/big.txt", big);
    WriteWholeFile(root + "/small.php", "<?php echo 1;\n");
    FtpServer ftp(root, {kSlow, kSlow});
    desktop.Key("alt+f Return Return");
    FillConnection(0, ftp.Login());
    ChooseOnServer("/", "small.php");
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));

    desktop.Key("alt+f Return Return");
    ChooseOnServer("/", "big.txt");
    const std::string progress = AwaitProgress();
    ClickButton(progress, 0);
    EXPECT_TRUE(desktop.WaitUntilGone(progress, kCancelTime));
    // The tab still shows small.php and saves there.
    desktop.Type("MARK");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(root + "/small.php", "MARK<?php echo 1;\n"));
    EXPECT_TRUE(ReadWholeFile(root + "/big.txt") == big);
}

TEST_F(UserStories, EscapeStopsASaveToASlowServer) {
    const std::string local = desktop.PathOf("big.txt");
    const std::string big = BigText(kBigFile);
    WriteWholeFile(local, big);
    const std::string root = Folder("ftp");
    WriteWholeFile(root + "/big.txt", "the old text\n");
    FtpServer ftp(root, {kSlow, kSlow});
    OpenLocalFile(local);
    ASSERT_TRUE(EditorShowsText(0.4, 0.7));
    desktop.Key("alt+f Down Down Down Return");  // Save Tab as...
    Await("^Save where\\?$");
    desktop.Key("alt+s");  // on a server
    FillConnection(0, ftp.Login());
    const std::string browser = Await("^Save to ");
    desktop.Key("alt+n ctrl+a");
    desktop.Type("big.txt");
    desktop.Key("Return");
    const std::string replace = AwaitBox();  // the server has a big.txt already
    desktop.Key("alt+y");
    ASSERT_TRUE(desktop.WaitUntilGone(replace));
    ASSERT_TRUE(desktop.WaitUntilGone(browser));
    const std::string progress = AwaitProgress();
    desktop.Key("Escape");
    EXPECT_TRUE(desktop.WaitUntilGone(progress, kCancelTime));
    EXPECT_TRUE(FileBecomes(root + "/big.txt", "the old text\n"));
    // The tab still names the local file and takes what is typed.
    desktop.Type("MARK");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(local, "MARK" + big));
}
}  // namespace

TEST_F(UserStories, TheTabsOfAnExitAreThereAtTheNextStart) {
    const std::string a = desktop.PathOf("a.txt"), b = desktop.PathOf("b.txt");
    WriteWholeFile(a, "alpha\n");
    WriteWholeFile(b, "beta\n");
    OpenLocalFile(a);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    OpenLocalFile(b);
    desktop.Key("ctrl+q");
    ASSERT_TRUE(penwick->WaitForExit());

    penwick = std::make_unique<PenwickProcess>(desktop);
    Active(penwick->Window());
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    // b.txt is current again, a.txt the tab before it; each saves to its own file.
    desktop.Type("B");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(b, "Bbeta\n"));
    desktop.Key("ctrl+shift+Tab");
    desktop.Type("A");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(a, "Aalpha\n"));
}

TEST_F(UserStories, CtrlZAfterCtrlSTakesBackOnlyWhatWasTypedSinceAndLeavesTheTabSaved) {
    const std::string path = desktop.PathOf("notes.txt");
    WriteWholeFile(path, "notes\n");
    OpenLocalFile(path);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Type("abc");
    desktop.Key("ctrl+s");
    ASSERT_TRUE(FileBecomes(path, "abcnotes\n"));
    desktop.Type("def");
    desktop.Key("ctrl+z");
    desktop.Type("!");  // lands right after abc: the undo took back def and nothing saved
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(path, "abc!notes\n"));
    desktop.Type("def");
    desktop.Key("ctrl+z");
    // Back at the saved text the tab is unchanged: closing it asks nothing, and neither does Exit.
    desktop.Key("ctrl+w");
    const bool asked =
        WaitUntil([&] { return !desktop.Windows("^Save\\?$").empty(); }, std::chrono::seconds(2));
    EXPECT_FALSE(asked) << "closing the tab asked whether to save it";
    if (asked) {
        const std::vector<std::string> questions = desktop.Windows("^Save\\?$");
        desktop.Key("alt+n");  // the story goes on as if it had not asked
        if (!questions.empty()) desktop.WaitUntilGone(questions.front());
    }
    EXPECT_EQ(ReadWholeFile(path), "abc!notes\n");
    Active(penwick->Window());
    desktop.Key("ctrl+q");
    EXPECT_TRUE(penwick->WaitForExit()) << "Exit asked about a tab";
}

// Escape in the Code Library's question about unwritten changes is Cancel: the window stays, nothing is
// written, and the edit is still there, so that closing asks about it again.
TEST_F(UserStories, EscapeAtTheCodeLibrarysUpdateQuestionKeepsTheWindowAndTheEdit) {
    desktop.Key("ctrl+shift+p");
    const std::string palette = Await("^Command Palette$");
    desktop.Type("code lib");
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(palette));
    const std::string library = Await("^Code Library$", {penwick->Window()});
    // The window is laid out in twips: 9705 of them across.
    const WindowBox box = desktop.Box(library);
    const auto at = [&](int xTwips, int yTwips) {
        desktop.Click(library, xTwips * box.width / 9705, yTwips * box.width / 9705);
    };
    at(345 + 600, 2880 + 120);        // the first snippet of the list
    desktop.Click(library, 100, 10);  // the "Modify" tab
    at(3465 + 300, 2060 + 140);       // its Name field
    desktop.Key("End");
    desktop.Type("Draft");
    // Run from where it was built, Penwick keeps the library beside its program.
    const std::string table =
        (std::filesystem::path(PENWICK_PROGRAM).parent_path() / "ProcedureLib.dat").string();
    ASSERT_TRUE(std::filesystem::exists(table));
    const std::string before = ReadWholeFile(table);

    desktop.Key("alt+F4");
    std::string question = Await("^Update Changes\\?$", {penwick->Window(), library});
    desktop.Key("Escape");
    ASSERT_TRUE(desktop.WaitUntilGone(question));
    Active(library);
    EXPECT_TRUE(desktop.Shown(library));
    EXPECT_EQ(ReadWholeFile(table), before);

    desktop.Key("alt+F4");  // the edit is still there: asked about again; No lets it go
    question = Await("^Update Changes\\?$", {penwick->Window(), library});
    desktop.Key("alt+n");
    EXPECT_TRUE(desktop.WaitUntilGone(library));
    EXPECT_EQ(ReadWholeFile(table), before);
}

// A row of another file of the same name (lib/index.php under the tab's index.php) opens that file at its
// line; the tab's own file is left alone.
TEST_F(UserStories, AnErrorsRowOfAnotherFileOpensThatFileAtItsLine) {
    PhpErrorsSite site(Folder("site"));
    const std::string page = site.Path("index.php"), other = site.Path("lib/index.php");
    const std::string pageBefore = ReadWholeFile(page), otherBefore = ReadWholeFile(other);
    site.Run("lib/index.php");  // its one entry: line 3
    OpenLocalFile(page);
    ASSERT_TRUE(EditorShowsText(0.25, 0.33));
    desktop.Key("F8");
    const WindowBox window = desktop.Box(penwick->Window());
    ASSERT_TRUE(ClickFirstErrorsRow()) << "no Errors row shown";
    // lib/index.php has three lines: the lower lines of index.php leave the screen once it is shown.
    const WindowBox band{window.width * 7 / 100, int(window.height * 0.25), window.width / 3,
                         int(window.height * 0.08)};
    const auto dark = [](int r, int g, int b) { return std::min({r, g, b}) < 150; };
    ASSERT_TRUE(WaitUntil([&] { return desktop.Capture(penwick->Window()).Find(dark, band).x < 0; }))
        << "lib/index.php not shown; the screen: " << desktop.SaveScreenshot("other-file");
    desktop.Type("ONE");  // at its line 3
    desktop.Key("ctrl+s");
    std::string expected = otherBefore;
    expected.insert(expected.find('\n', expected.find('\n') + 1) + 1, "ONE");
    EXPECT_TRUE(FileBecomes(other, expected));
    EXPECT_EQ(ReadWholeFile(page), pageBefore);
}

// A page whose folder refuses new files: Ctrl+S asks before writing the page in place; No leaves the
// server's page as it was, Yes writes it.
TEST_F(UserStories, AFolderClosedToNewFilesAsksBeforeThePageIsWrittenInPlace) {
    const std::string root = Folder("ftp");
    std::filesystem::create_directories(root + "/shut");
    WriteWholeFile(root + "/shut/page.php", "<?php echo 1;\n");
    ClosedToNewFiles closed(root + "/shut");
    ASSERT_TRUE(closed.Closed()) << "this file system cannot close a folder to new files";
    FtpServer ftp(root);
    desktop.Key("alt+f Return Return");
    FillConnection(0, ftp.Login());
    ChooseOnServer("/shut/", "page.php");
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Type("MARK");
    desktop.Key("ctrl+s");
    std::string question = AwaitBox();
    desktop.Key("alt+n");
    ASSERT_TRUE(desktop.WaitUntilGone(question));
    EXPECT_EQ(ReadWholeFile(root + "/shut/page.php"), "<?php echo 1;\n");

    desktop.Key("ctrl+s");  // the tab is still changed: asked again
    question = AwaitBox();
    desktop.Key("alt+y");
    ASSERT_TRUE(desktop.WaitUntilGone(question));
    EXPECT_TRUE(FileBecomes(root + "/shut/page.php", "MARK<?php echo 1;\n"));
}

namespace {
// Another program on the desktop takes the keyboard, so that Penwick is in the background; gone with the
// object.
class OtherProgram {
public:
    OtherProgram(Desktop& desktop, const std::string& folder)
        : mProgram({"/usr/bin/xmessage", "-title", "Another program", "Another program has the keyboard."},
                   folder + "/xmessage.log") {
        mWindow = desktop.WaitForWindow("^Another program$");
        desktop.Xdotool({"windowactivate", "--sync", mWindow});
    }
    const std::string& Window() const { return mWindow; }

private:
    Subprocess mProgram;
    std::string mWindow;
};

// Penwick is in the background while path gets text, as from another program; then Penwick is active
// again. Answers whether each window had the keyboard in its turn.
bool RewriteWhileAway(Desktop& desktop, const std::string& penwickWindow, const std::string& path,
                      const std::string& text) {
    OtherProgram other(desktop, desktop.PathOf(""));
    if (!WaitUntil([&] { return desktop.ActiveWindow() == other.Window(); })) return false;
    WriteWholeFile(path, text);
    desktop.Xdotool({"windowactivate", "--sync", penwickWindow});
    return WaitUntil([&] { return desktop.ActiveWindow() == penwickWindow; });
}
}  // namespace

TEST_F(UserStories, AFileRewrittenWhilePenwickIsInTheBackgroundShowsItsNewText) {
    const std::string path = desktop.PathOf("page.html");
    WriteWholeFile(path, "<p>old</p>\n");
    OpenLocalFile(path);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    // as `git checkout` does
    ASSERT_TRUE(RewriteWhileAway(desktop, penwick->Window(), path, "<p>from git checkout</p>\n"));
    // The tab holds the new text: what is typed goes before it, and the save asks nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    desktop.Type("X");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(path, "X<p>from git checkout</p>\n"));
    EXPECT_TRUE(desktop.Windows(kBoxTitle).empty());
}

TEST_F(UserStories, SavingATabOverAFileChangedOnDiskAsksAndEscapeKeepsTheOtherProgramsBytes) {
    const std::string path = desktop.PathOf("style.css");
    WriteWholeFile(path, "p { }\n");
    OpenLocalFile(path);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Type("mine ");
    ASSERT_TRUE(RewriteWhileAway(desktop, penwick->Window(), path, "p { color: red; }\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the bar comes over the editor
    desktop.Key("ctrl+s");
    const std::string question = AwaitBox();
    desktop.Key("Escape");  // Cancel: nothing is written
    ASSERT_TRUE(desktop.WaitUntilGone(question));
    Active(penwick->Window());
    EXPECT_EQ(ReadWholeFile(path), "p { color: red; }\n");

    desktop.Key("alt+k");  // Keep mine, on the bar: the next save writes without asking
    desktop.Type("!");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(path, "mine !p { }\n"));
    EXPECT_TRUE(desktop.Windows(kBoxTitle).empty());
}

// Ctrl+O on a file that a tab has open shows that tab with its unsaved text, and typing goes on there:
// no second copy of the file opens beside it.
TEST_F(UserStories, CtrlOOnAnOpenFileShowsItsTabAndTypingGoesOnThere) {
    const std::string a = desktop.PathOf("a.txt");
    WriteWholeFile(a, "alpha\n");
    const auto openWithCtrlO = [&] {
        desktop.Key("ctrl+o");
        const std::string dialog = Await("^Open", {penwick->Window()});
        desktop.Type(a);
        desktop.Key("Return");
        ASSERT_TRUE(desktop.WaitUntilGone(dialog));
    };
    openWithCtrlO();
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Type("1");
    desktop.Key("ctrl+shift+Tab");  // the empty tab Penwick started with
    openWithCtrlO();
    Active(penwick->Window());
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Type("2");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(a, "12alpha\n"));
}

// Save All Tabs with a new tab that is not in front: that tab is shown while the user is asked where it
// goes, and the tab that was in front comes back afterwards.
TEST_F(UserStories, SaveAllShowsTheNewTabItAsksWhereToSave) {
    // b.txt's text starts low in the editor, the new tab's on its first line: which is shown can be seen.
    const std::string b = desktop.PathOf("b.txt"), draft = desktop.PathOf("draft.txt");
    const std::string beta = std::string(12, '\n') + "beta beta beta beta beta beta beta beta\n";
    WriteWholeFile(b, beta);
    desktop.Type("draft");  // the tab Penwick starts with, which has no file
    OpenLocalFile(b);
    ASSERT_TRUE(EditorShowsText(0.3, 0.9));
    desktop.Key("ctrl+End");  // b.txt's first lines stay empty
    desktop.Type("B");
    desktop.Key("ctrl+shift+p");
    const std::string palette = Await("^Command Palette$");
    desktop.Type("save all");
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(palette));
    const std::string where = Await("^Save where\\?$");
    EXPECT_TRUE(EditorShowsText(0.08, 0.12)) << "the new tab is not shown while asked about";
    desktop.Key("Return");  // on this computer
    ASSERT_TRUE(desktop.WaitUntilGone(where));
    const std::string dialog = Await("^Save As$", {penwick->Window()});
    desktop.Key("ctrl+a");
    desktop.Type(draft);
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(dialog));
    EXPECT_TRUE(FileBecomes(draft, "draft"));
    EXPECT_TRUE(FileBecomes(b, beta + "B"));
    Active(penwick->Window());
    desktop.Type("C");  // b.txt is in front again
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(b, beta + "BC"));
}

// A folder of thousands of files on a server that sends its listing slowly: Cancel in the listing's
// progress window stops it at once, the browser stays where it was, and a file typed there opens.
TEST_F(UserStories, ClickingCancelStopsTheListingOfALargeFolder) {
    const std::string root = Folder("ftp");
    std::filesystem::create_directories(root + "/many");
    for (int i = 0; i < 3000; ++i)
        WriteWholeFile(root + "/many/a-page-with-a-rather-long-name-" + std::to_string(i) + ".php", "");
    WriteWholeFile(root + "/small.php", "<?php echo 1;\n");
    FtpServer ftp(root, FtpThrottle{0, 4000});  // the listing of /many/ takes a minute
    desktop.Key("alt+f Return Return");
    FillConnection(0, ftp.Login());
    const std::string browser = Await("^Open from ");
    desktop.Key("ctrl+a");
    desktop.Type("/many/");
    desktop.Key("Return");
    const std::string progress = AwaitProgress();
    ClickButton(progress, 0);
    EXPECT_TRUE(desktop.WaitUntilGone(progress, kCancelTime));
    Active(browser);
    desktop.Key("ctrl+a");  // the path line, back at the folder shown before
    desktop.Type("/small.php");
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(browser));
    EXPECT_TRUE(EditorShowsText(0.08, 0.12));
}

TEST_F(UserStories, ASavedSiteWhoseUserNameHoldsALineBreakIsRefusedAndTheServerHearsNothing) {
    const std::string root = Folder("ftp");
    FtpServer ftp(root);
    // A site written into the settings by hand (or copied from elsewhere): its user name goes on to a
    // command of its own.
    const std::string settings = desktop.ConfigFolder() + "/Penwick/Penwick.conf";
    std::filesystem::create_directories(desktop.ConfigFolder() + "/Penwick");
    WriteWholeFile(settings, ReadWholeFile(settings) + "\n[General]\nLastSite=Copied\n\n[Sites]\n" +
                                 "Copied\\name=Copied\nCopied\\protocol=ftp\nCopied\\host=127.0.0.1\n" +
                                 "Copied\\port=" + std::to_string(ftp.Login().port) +
                                 "\nCopied\\user=" + ftp.Login().user + "\\r\\nSITE EXEC x\n");
    desktop.Key("alt+f Return Return");
    const std::string dialog = Await("^Connect to a server$");
    desktop.Key("Return");
    const std::string box = Await("^Connect to a server$", {dialog});  // the dialog's own box, on top of it
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(box));
    Active(dialog);  // back in the dialog, to type the name again
    desktop.Key("Escape");
    EXPECT_TRUE(desktop.WaitUntilGone(dialog));
    EXPECT_TRUE(ftp.Commands().empty()) << "the server was sent a login";
}

// A visitor of the site had PHP write a message of 16 MB into the error_log. The mouse rests on its row
// in the Errors pane, where a tip shows its start: the window goes on taking keys at once.
TEST_F(UserStories, RestingTheMouseOnAnErrorsRowOfMegabytesLeavesTheWindowTakingKeys) {
    const std::string folder = Folder("site");
    const std::string page = folder + "/index.php";
    const std::string text = "<?php\n$cart = [];\necho $cart['x'];\n";
    WriteWholeFile(page, text);
    WriteWholeFile(folder + "/error_log", "[10-Jan-2024 10:00:00 UTC] PHP Warning:  Undefined array key \"" +
                                              std::string(size_t(16) << 20, 'x') + "\" in " + page +
                                              " on line 3\n");
    OpenLocalFile(page);
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Key("F8");
    ASSERT_TRUE(ClickFirstErrorsRow()) << "no Errors row shown";
    // A click puts tips off until the mouse moves: it moves a little, and rests on the row for its tip.
    desktop.Xdotool({"mousemove_relative", "--", "3", "0"});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    desktop.Type("ONE");
    desktop.Key("ctrl+s");
    std::string expected = text;
    expected.insert(expected.rfind("echo"), "ONE");
    EXPECT_TRUE(FileBecomes(page, expected));
}

// A server whose host key changed, to one of another type: the question's default is No, so a hasty
// Enter connects nowhere and keeps the key accepted before.
TEST_F(UserStories, SftpChangedHostKeyIsRefusedWithEnter) {
    const std::string root = Folder("sftp-changed");
    WriteWholeFile(root + "/page.php", "<?php echo 1;\n");
    SftpServer sftp(root);
    // What Penwick knows of the server is an ECDSA key the server does not have.
    const std::string other = desktop.PathOf("other_host_key");
    RunOrFail({"/usr/bin/ssh-keygen", "-q", "-t", "ecdsa", "-N", "", "-f", other}, "make another key");
    const std::string before =
        sftp.KnownHostsLine().substr(0, sftp.KnownHostsLine().find(' ') + 1) + ReadWholeFile(other + ".pub");
    const std::filesystem::path folder =
        std::filesystem::path(desktop.ConfigFolder()) / "Penwick" / "Penwick";
    std::filesystem::create_directories(folder);
    const std::string knownHosts = (folder / "known_hosts").string();
    WriteWholeFile(knownHosts, before);

    ServerLogin login = sftp.Login();
    login.password.clear();
    desktop.Key("alt+f Return Return");
    FillConnection(2, login, sftp.PrivateKeyFile());
    const std::string changed = AwaitBox();
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(changed));
    const std::string failure = AwaitBox({changed});
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(failure));
    EXPECT_EQ(ReadWholeFile(knownHosts), before);
    EXPECT_EQ(sftp.LoginCount(), 0);
}

// A new tab named where the question on closing it asks goes to File > Recent, as one saved with Ctrl+S
// does, and opens from there.
TEST_F(UserStories, AFileNamedAtTheCloseQuestionOpensFromFileRecent) {
    const std::string path = desktop.PathOf("draft.txt");
    desktop.Type("draft");
    desktop.Key("ctrl+w");
    const std::string question = Await("^Save\\?$");
    desktop.Key("alt+y");
    ASSERT_TRUE(desktop.WaitUntilGone(question));
    const std::string where = Await("^Save where\\?$");
    desktop.Key("Return");  // on this computer
    ASSERT_TRUE(desktop.WaitUntilGone(where));
    const std::string dialog = Await("^Save As$", {penwick->Window()});
    desktop.Key("ctrl+a");
    desktop.Type(path);
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(dialog));
    EXPECT_TRUE(FileBecomes(path, "draft"));
    Active(penwick->Window());
    desktop.Key("alt+f r 1");  // File > Recent, the newest
    ASSERT_TRUE(EditorShowsText(0.08, 0.12));
    desktop.Type("!");
    desktop.Key("ctrl+s");
    EXPECT_TRUE(FileBecomes(path, "!draft"));
}
