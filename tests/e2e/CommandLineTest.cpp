// Penwick started from a shell with files to open: they open in tabs of their own, in order, the last one
// shown; a later start hands its files to the Penwick already running on the desktop, which comes to the
// front, and ends. What the user can tell: where typed text lands, the files on disk, the windows shown.
#include "Desktop.h"
#include "PenwickProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace {

class CommandLineStarts : public testing::Test {
protected:
    void TearDown() override {
        if (!HasFailure()) return;
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::cerr << "The screen at the end: " << desktop.SaveScreenshot(name) << std::endl;
        if (penwick) std::cerr << "Penwick said:\n" << penwick->Output() << std::endl;
    }

    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = desktop.PathOf(name);
        WriteWholeFile(path, bytes);
        return path;
    }

    ::testing::AssertionResult Active(const std::string& window) {
        if (WaitUntil([&] { return desktop.ActiveWindow() == window; })) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "the keyboard is with " << desktop.Title(desktop.ActiveWindow());
    }

    // Types into the shown tab and saves it: the file that changes is the tab's.
    ::testing::AssertionResult TypeAndSave(const std::string& text, const std::string& path,
                                           const std::string& bytes) {
        desktop.Type(text);
        desktop.Key("ctrl+s");
        if (WaitUntil([&] { return ReadWholeFile(path) == bytes; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << path << " holds:\n" << ReadWholeFile(path);
    }

    Desktop desktop;
    std::unique_ptr<PenwickProcess> penwick;
};

}  // namespace

TEST_F(CommandLineStarts, FilesOpenInOrderTheLastOneShownAndAMissingOneIsMadeBySaving) {
    const std::string a = File("a.php", "<?php echo 1;\n"), b = File("b.txt", "beta\n");
    const std::string fresh = desktop.PathOf("new.txt");
    penwick = std::make_unique<PenwickProcess>(desktop, std::vector<std::string>{a, fresh, b});
    ASSERT_TRUE(Active(penwick->Window()));
    // The keys go to the window only once it has opened the files: the last one's text on the first line
    // (dark on a light page) says so.
    const WindowBox box = desktop.Box(penwick->Window());
    const WindowBox firstLine{box.width * 7 / 100, box.height * 8 / 100, box.width / 2, box.height * 4 / 100};
    ASSERT_TRUE(WaitUntil([&] {
        const auto dark = [](int r, int g, int bl) { return std::min({r, g, bl}) < 150; };
        return desktop.Capture(penwick->Window()).Find(dark, firstLine).x >= 0;
    }));
    EXPECT_TRUE(TypeAndSave("B", b, "Bbeta\n"));
    desktop.Key("ctrl+shift+Tab");
    EXPECT_TRUE(TypeAndSave("N", fresh, "N"));
    desktop.Key("ctrl+shift+Tab");
    EXPECT_TRUE(TypeAndSave("A", a, "A<?php echo 1;\n"));
}

TEST_F(CommandLineStarts, ASecondStartHandsItsFileToTheRunningPenwickWhichComesToTheFront) {
    penwick = std::make_unique<PenwickProcess>(desktop);
    ASSERT_TRUE(Active(penwick->Window()));
    // Another window of its own, asked for, takes the keyboard; the later start still goes to the first.
    PenwickProcess other(desktop, {"--new-window"});
    ASSERT_TRUE(Active(other.Window()));
    desktop.Type("in the other window");
    const std::string c = File("c.php", "<?php echo 3;\n");
    const SubprocessResult second = PenwickProcess::RunToEnd({c});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    ASSERT_TRUE(Active(penwick->Window()));
    EXPECT_EQ(desktop.Windows("^Penwick$").size(), 2u);
    EXPECT_TRUE(TypeAndSave("C", c, "C<?php echo 3;\n"));
}

TEST_F(CommandLineStarts, ASocketLeftByACrashedPenwickDoesNotStopTheNextStart) {
    penwick = std::make_unique<PenwickProcess>(desktop);
    penwick->Kill();
    const std::string c = File("c.txt", "c\n"), d = File("d.txt", "d\n");
    penwick = std::make_unique<PenwickProcess>(desktop, std::vector<std::string>{c});
    ASSERT_TRUE(Active(penwick->Window()));
    // It serves in its turn.
    const SubprocessResult second = PenwickProcess::RunToEnd({d});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(TypeAndSave("D", d, "Dd\n"));
    EXPECT_EQ(desktop.Windows("^Penwick$").size(), 1u);
}

TEST_F(CommandLineStarts, HelpAndMistakesAreAnsweredOnTheTerminal) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string said;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: penwick"},
        {{"--version"}, 0, "Penwick "},
        {{"--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"sftp://anna:secret@example.org/index.php"}, 2, "a password on the command line is seen by other"},
        {{"gopher://example.org/a.txt"}, 2, "not gopher://"},
    };
    for (const Case& c : cases) {
        const SubprocessResult run = PenwickProcess::RunToEnd(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("secret"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(desktop.Windows("^Penwick$").empty()) << "nothing is opened";
}
