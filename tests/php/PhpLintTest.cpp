// The syntax check after a save, with the real php: its errors as the first rows of the Errors pane and
// as marks in the margin, cleared by a save that fixes them; a check program that is not there, said
// once; and the check runner's time limit, its temporary file and a newer save's check replacing one
// still running.
#include "MainWindowFixture.h"
#include "ServerProcess.h"

#include "components/editor/Inkwell.h"
#include "components/editor/InkwellMarks.h"
#include "components/model/EditDocument.h"
#include "php/PhpSyntaxChecks.h"

#include "components/editor/ErrorRowsView.h"
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <unistd.h>

namespace {

constexpr const char* kPhp = "/usr/bin/php";
constexpr int kWaitMs = 15000;

}  // namespace

class PhpLint : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        environment.phpLintCommand = QStringLiteral("%1 -l").arg(kPhp);
    }
    // Saves tab 1 as the user does and waits for its check.
    void SaveAndCheck() {
        window->Commands().Run("save");
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->SyntaxChecksRunning() == 0; }, kWaitMs));
    }
    QStringList PaneRows() {
        return window->Inkwell1()->ErrorsPane()->PlainText().split(u'\n', Qt::SkipEmptyParts);
    }
    InkwellMarks& Marks() { return window->Inkwell1()->ErrorMarks(); }
    // Opens the file into tab n as Open does, so the tab takes the file's kind.
    void Open(int32_t n, const std::string& path) {
        while (window->TabCount() < n)
            window->Commands().Run("new-tab");
        window->SwitchToTab(n);
        FileInfo file;
        file.SetFullPath(path);
        window->Tabs().Document(n).File()->SetFileInfo(file);
        window->OpenIntoTab();
    }
    // Replaces the text of line (from 1) with text, as the user would type it over a selection.
    void RetypeLine(int line, const QString& text) {
        QsciScintilla* editor = window->Inkwell1()->Editor();
        editor->setSelection(line - 1, 0, line - 1, editor->lineLength(line - 1) - 1);
        Type(text);
    }
};

TEST_F(PhpLint, ASyntaxErrorIsTheFirstRowAndMarksItsLineUntilASaveFixesIt) {
    RequireProgram(kPhp, "php-cli");  // a missing program fails the test, never skips it
    Start();
    const std::string path = WriteFile("page.php", "<?php\necho $x;\n$a = ;\n");
    WriteFile("error_log",
              "[10-Jan-2024 10:00:00 UTC] PHP Warning:  Undefined variable $x in " + path + " on line 2\n");
    Open(1, path);
    window->Inkwell1()->SetViewFlag(true);
    EXPECT_EQ(Marks().MarkedLines(), (std::vector<int64_t>{2}));

    RetypeLine(1, QStringLiteral("<?php // shop"));
    SaveAndCheck();
    EXPECT_EQ(ReadFile(path), "<?php // shop\necho $x;\n$a = ;\n");  // the check never undoes a save
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());
    // The open pane shows the check's row above the log's.
    EXPECT_EQ(PaneRows(), (QStringList{"Syntax check: 3: syntax error, unexpected token \";\"",
                                       "2: PHP Warning: Undefined variable $x"}));
    EXPECT_EQ(Marks().MarkedLines(), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(Marks().MessagesOf(3), QStringList{"Syntax check: syntax error, unexpected token \";\""});

    RetypeLine(3, QStringLiteral("$a = 1;"));
    SaveAndCheck();
    EXPECT_EQ(ReadFile(path), "<?php // shop\necho $x;\n$a = 1;\n");
    EXPECT_EQ(PaneRows(), QStringList{"2: PHP Warning: Undefined variable $x"});
    EXPECT_EQ(Marks().MarkedLines(), (std::vector<int64_t>{2}));  // the log's mark stays
    EXPECT_TRUE(platform.boxes.empty());
}

// A check that ends while another tab is shown marks its own tab's text, shown when the tab is.
TEST_F(PhpLint, ACheckMarksItsOwnTabWhicheverIsShown) {
    RequireProgram(kPhp, "php-cli");  // a missing program fails the test, never skips it
    Start();
    Open(1, WriteFile("a.php", "<?php\nif (\n"));
    Open(2, WriteFile("b.txt", "text\n"));
    window->SwitchToTab(1);
    window->Commands().Run("save");
    window->SwitchToTab(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->SyntaxChecksRunning() == 0; }, kWaitMs));
    EXPECT_TRUE(Marks().MarkedLines().empty());
    EXPECT_EQ(window->Tabs().Document(1).SyntaxErrors().size(), 1u);

    window->SwitchToTab(1);
    EXPECT_EQ(Marks().MarkedLines(), (std::vector<int64_t>{3}));
    window->SwitchToTab(2);
    EXPECT_TRUE(Marks().MarkedLines().empty());
}

TEST_F(PhpLint, AMissingCheckProgramIsSaidOnceAndTheSavesGoOn) {
    environment.phpLintCommand = QStringLiteral("penwick-no-such-php -l");
    Start();
    const std::string path = WriteFile("page.php", "<?php\n$a = ;\n");
    Open(1, path);
    const QString said = QStringLiteral("The PHP syntax check is off: penwick-no-such-php was not found");
    for (const char* edit : {"1", "2"}) {
        Type(edit);
        window->Commands().Run("save");
        QCoreApplication::processEvents();
        EXPECT_EQ(window->StatusText() == said, edit == std::string("1")) << edit;
        EXPECT_EQ(window->SyntaxChecksRunning(), 0u);
        window->SwitchToTab(1);  // the status bar names the tab's file again
    }
    EXPECT_EQ(ReadFile(path), "12<?php\n$a = ;\n");
    EXPECT_TRUE(window->Tabs().Document(1).SyntaxErrors().empty());
    EXPECT_TRUE(platform.boxes.empty());
}

// The runner itself, with small shell scripts as the check program.
class PhpSyntaxChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toUtf8());
    }
    void TearDown() override { qputenv("TMPDIR", oldTemp); }
    std::unique_ptr<PhpSyntaxChecks> Checks(const QString& script, int timeLimitMs) {
        return std::make_unique<PhpSyntaxChecks>(
            QStringLiteral("/bin/sh -c \"%1\"").arg(script),
            [this](const std::shared_ptr<EditDocument>&, const PhpSyntaxChecks::Outcome& outcome) {
                outcomes.push_back(outcome);
            },
            timeLimitMs);
    }
    bool WaitForOutcomes(size_t count) {
        return QTest::qWaitFor([&] { return outcomes.size() >= count; }, kWaitMs);
    }

    QTemporaryDir temp;
    QByteArray oldTemp;
    std::shared_ptr<EditDocument> document = std::make_shared<EditDocument>(nullptr, "php", 1, nullptr);
    std::vector<PhpSyntaxChecks::Outcome> outcomes;
};

TEST_F(PhpSyntaxChecksTest, TheTextGoesToAFileOnlyItsOwnerReadsWhichGoesAfterwards) {
    // The script prints the file's mode and size.
    const auto checks = Checks(QStringLiteral("stat -c %a-%s $0"), 5000);
    ASSERT_EQ(checks->Check(document, "<?php x", "page.php"), PhpSyntaxChecks::Start::Started);
    ASSERT_TRUE(WaitForOutcomes(1));
    ASSERT_EQ(outcomes[0].kind, PhpSyntaxChecks::Outcome::Checked);
    EXPECT_EQ(outcomes[0].report.GetVerdict(), PhpLintReport::Verdict::Unknown);
    EXPECT_EQ(outcomes[0].report.Unrecognised(), "600-7");
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
    EXPECT_EQ(checks->Running(), 0u);
}

TEST_F(PhpSyntaxChecksTest, ACheckPastItsTimeIsStoppedAndANewerSaveReplacesARunningOne) {
    const auto slow = Checks(QStringLiteral("exec sleep 30"), 300);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(slow->Check(document, "x", "page.php"), PhpSyntaxChecks::Start::Started);
    ASSERT_TRUE(WaitForOutcomes(1));
    EXPECT_EQ(outcomes[0].kind, PhpSyntaxChecks::Outcome::TimedOut);
    EXPECT_LT(clock.elapsed(), 5000);

    outcomes.clear();
    const auto checks =
        Checks(QStringLiteral("grep -q slow $0 && exec sleep 30; echo No syntax errors detected"), 20000);
    ASSERT_EQ(checks->Check(document, "slow", "page.php"), PhpSyntaxChecks::Start::Started);
    ASSERT_EQ(checks->Check(document, "fast", "page.php"), PhpSyntaxChecks::Start::Started);
    EXPECT_EQ(checks->Running(), 1u);
    ASSERT_TRUE(WaitForOutcomes(1));
    EXPECT_EQ(outcomes[0].report.GetVerdict(), PhpLintReport::Verdict::Clean);
    QTest::qWait(200);
    EXPECT_EQ(outcomes.size(), 1u);  // the replaced check says nothing
    EXPECT_TRUE(QDir(temp.path()).isEmpty());

    EXPECT_EQ(PhpSyntaxChecks(QString(), nullptr).Check(document, "x", "page.php"),
              PhpSyntaxChecks::Start::Off);
    EXPECT_EQ(PhpSyntaxChecks(QStringLiteral("/no/such/php -l"), nullptr).Check(document, "x", "page.php"),
              PhpSyntaxChecks::Start::NoProgram);
}
