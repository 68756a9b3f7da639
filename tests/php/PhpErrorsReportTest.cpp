// The Errors pane of the real window over a log that PHP wrote: the rows of the current tab's file, what
// the pane shows of them, the line their links go to, and the report kept once made for the tab.
#include "MainWindowFixture.h"
#include "PhpErrorsSite.h"

#include "components/editor/Inkwell.h"

#include <QDir>
#include <QTest>
#include <QTextBrowser>
#include <Qsci/qsciscintilla.h>

#include <filesystem>

namespace {

std::string Report(const std::string& rows) {
    return "<BODY>\n" + rows + "</BODY>\n";
}

}  // namespace

class PhpErrorsReport : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        site = std::make_unique<PhpErrorsSite>(dir.filePath("site").toStdString());
        site->RunAll();
        Start();
    }
    // What the window hands the editor when it asks for caption.
    std::string Requested(QString caption = QStringLiteral("Errors")) {
        TextBlock content;
        window->Inkwell1()->ContentRequested(caption, content);
        return content.Text();
    }
    // Clicks the pane's row that shows text.
    void ClickRow(const QString& text) {
        QTextBrowser* pane = window->Inkwell1()->ErrorsPane();
        const QTextCursor found = pane->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor inside(pane->document());
        inside.setPosition(found.selectionStart() + 1);
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->cursorRect(inside).center());
    }
    int CaretLine() const {
        int line = 0, index = 0;
        window->Inkwell1()->Editor()->getCursorPosition(&line, &index);
        return line + 1;
    }

    std::unique_ptr<PhpErrorsSite> site;
};

TEST_F(PhpErrorsReport, ThePaneListsTheTabsEntriesAsTextAndTheirLinksMoveTheCaret) {
    GiveTabFile(1, site->Path("index.php"));
    window->Inkwell1()->SetViewFlag(true);
    ASSERT_TRUE(window->Tab(1).ErrorReport);
    EXPECT_EQ(window->Tab(1).ErrorReport->Text(), Report(PhpErrorsSite::kIndexRows));
    EXPECT_EQ(platform.pointerChanges, (std::vector{MousePointer::Hourglass, MousePointer::Default}));

    // The visitor's key is shown as the text it is, never as markup.
    EXPECT_EQ(
        window->Inkwell1()->ErrorsPane()->toPlainText().split(u'\n'),
        (QStringList{"2: PHP Warning: Undefined variable $undefined",
                     "5: PHP Warning: Undefined array key \"<img src=x onerror='alert(1)'> & co\"",
                     "6: PHP Warning: cannot read in /etc/app.ini on line 4", "7: PHP Notice: cache is cold",
                     "8: PHP Fatal error: Uncaught RuntimeException: boom",
                     "3: PHP Warning: foreach() argument must be of type array|object, null given",
                     "2: PHP Warning: Undefined variable $title", ""}));

    ClickRow(QStringLiteral("cache is cold"));
    EXPECT_EQ(CaretLine(), 7);
    ClickRow(QStringLiteral("onerror"));
    EXPECT_EQ(CaretLine(), 5);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PhpErrorsReport, EachTabKeepsTheReportItFirstMadeAndAnotherTabMakesItsOwn) {
    GiveTabFile(1, site->Path("index.php"));
    EXPECT_EQ(Requested(), Report(PhpErrorsSite::kIndexRows));
    site->Run("cart.php");  // the log grows
    site->Run("index.php");
    EXPECT_EQ(Requested(), Report(PhpErrorsSite::kIndexRows));

    window->AddTab();
    GiveTabFile(2, site->Path("cart.php"));
    EXPECT_EQ(Requested(), Report(std::string(PhpErrorsSite::kCartRows) + PhpErrorsSite::kCartRows));
    window->SwitchToTab(1);
    EXPECT_EQ(Requested(), Report(PhpErrorsSite::kIndexRows));

    FileInfo cart;  // another file opened into the tab: its own rows, not those kept for the last one
    cart.SetFullPath(site->Path("cart.php"));
    window->Tab(1).File->SetFileInfo(cart);
    window->OpenIntoTab();
    EXPECT_EQ(Requested(), Report(std::string(PhpErrorsSite::kCartRows) + PhpErrorsSite::kCartRows));
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PhpErrorsReport, OtherCaptionsTabsWithoutAFileOrALogAndNoTabGiveNoRows) {
    EXPECT_EQ(Requested(QStringLiteral("errors")), "Caption Not Recognized 'errors'\n");
    EXPECT_EQ(Requested(QStringLiteral("Errors ")), "Caption Not Recognized 'Errors '\n");
    EXPECT_FALSE(window->Tab(1).ErrorReport);

    // A tab without a file has no folder: an error_log in the program's working folder is not its log,
    // and its report waits until the tab names a file.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(site->Path("")));
    EXPECT_EQ(Requested(), Report(""));
    QDir::setCurrent(before);
    EXPECT_FALSE(window->Tab(1).ErrorReport);
    GiveTabFile(1, site->Path("cart.php"));
    EXPECT_EQ(Requested(), Report(PhpErrorsSite::kCartRows));

    window->AddTab();
    GiveTabFile(2, site->Path("lib/index.php"));  // no error_log in lib/
    EXPECT_EQ(Requested(), Report(""));

    window->CloseAllTabs();
    EXPECT_EQ(Requested(), Report(""));
    EXPECT_TRUE(platform.boxes.empty());
}

// A log that is there but cannot be read this time is not taken for an empty one for good.
TEST_F(PhpErrorsReport, ALogThatCouldNotBeReadIsReadAgainNextTime) {
    const std::string folder = dir.filePath("other").toStdString();
    std::filesystem::create_directories(folder + "/error_log");  // a folder where the log should be
    WriteFile("other/index.php", "<?php\n");
    GiveTabFile(1, folder + "/index.php");
    EXPECT_EQ(Requested(), Report(""));
    EXPECT_FALSE(window->Tab(1).ErrorReport);

    std::filesystem::remove(folder + "/error_log");
    std::filesystem::copy_file(site->Path("error_log"), folder + "/error_log");
    EXPECT_EQ(Requested(), Report(PhpErrorsSite::kIndexRows));
    EXPECT_TRUE(window->Tab(1).ErrorReport);
}
