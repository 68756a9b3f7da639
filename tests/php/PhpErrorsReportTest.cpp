// The Errors pane of the real window over a log that PHP wrote: the rows of the current tab's file, what
// the pane shows of them, the line their links go to, the report kept once made for the tab, and what
// the pane says when it has no rows.
#include "MainWindowFixture.h"
#include "PhpErrorsSite.h"

#include "ErrorPaneText.h"
#include "components/editor/Inkwell.h"
#include "php/ErrorLogWatch.h"
#include "platform/TipText.h"

#include <QAction>
#include <QDir>
#include <QHelpEvent>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <Qsci/qsciscintilla.h>

#include <filesystem>

namespace {

std::string Report(const std::string& rows) {
    return "<BODY>\n" + rows + "</BODY>\n";
}

std::string Note(const std::string& text) {
    return Report("<p>" + text + "</p>\n");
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
    // What the window hands the editor when it asks for caption: the Errors report goes straight to the
    // pane, anything else comes back as text.
    std::string Requested(QString caption = QStringLiteral("Errors")) {
        TextBlock content;
        window->Inkwell1()->ContentRequested(caption, content);
        return content.Size() > 0 ? content.Text() : WholeReport(window->Inkwell1()->ErrorsPane()->Pieces());
    }
    // A point inside the pane's row that shows text.
    QPoint RowPoint(const QString& text) {
        const QPoint at = PointOfRow(*window->Inkwell1()->ErrorsPane(), text);
        EXPECT_GE(at.y(), 0) << text.toStdString();
        return at;
    }
    void ClickRow(const QString& text) {
        QTest::mouseClick(window->Inkwell1()->ErrorsPane()->viewport(), Qt::LeftButton, {}, RowPoint(text));
    }
    // The tip shown when the mouse rests on the row that shows text; empty when none.
    QString TipOfRow(const QString& text) {
        QWidget* viewport = window->Inkwell1()->ErrorsPane()->viewport();
        const QPoint at = RowPoint(text);
        QHelpEvent rest(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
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
    ASSERT_TRUE(window->Tabs().Document(1).ErrorReport());
    EXPECT_EQ(WholeReport(window->Tabs().Document(1).ErrorReport()->pieces),
              Report(PhpErrorsSite::kIndexRows));
    EXPECT_EQ(platform.pointerChanges, (std::vector{MousePointer::Hourglass, MousePointer::Default}));

    // The visitor's key is shown as the text it is, never as markup.
    EXPECT_EQ(
        window->Inkwell1()->ErrorsPane()->PlainText().split(u'\n'),
        (QStringList{
            "2: PHP Warning: Undefined variable $undefined",
            "5: PHP Warning: Undefined array key \"<img src=x onerror='alert(1)'> & co\"",
            "6: PHP Warning: cannot read in /etc/app.ini on line 4", "7: PHP Notice: cache is cold",
            "8: PHP Fatal error: Uncaught RuntimeException: boom",
            "3: [lib/index.php] PHP Warning: foreach() argument must be of type array|object, null given",
            "2: [myindex.php] PHP Warning: Undefined variable $title"}));

    ClickRow(QStringLiteral("cache is cold"));
    EXPECT_EQ(CaretLine(), 7);
    ClickRow(QStringLiteral("onerror"));
    EXPECT_EQ(CaretLine(), 5);
    EXPECT_TRUE(platform.boxes.empty());
}

// F8, from the text or from the pane, and Tools > Errors Pane each show the pane or hide it, once.
TEST_F(PhpErrorsReport, F8AndToolsErrorsPaneShowAndHideThePane) {
    GiveTabFile(1, site->Path("index.php"));
    QAction* item = window->Commands().Action("errors-pane");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F8));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Inkwell& ink = *window->Inkwell1();
    ink.Editor()->setFocus();
    QTest::keyClick(ink.Editor(), Qt::Key_F8);
    EXPECT_TRUE(ink.ViewFlag());
    EXPECT_TRUE(ink.ErrorsButton()->isChecked());
    ink.ErrorsPane()->setFocus();
    QTest::keyClick(ink.ErrorsPane(), Qt::Key_F8);
    EXPECT_FALSE(ink.ViewFlag());
    EXPECT_FALSE(ink.ErrorsButton()->isChecked());
    item->trigger();
    EXPECT_TRUE(ink.ViewFlag());
    EXPECT_TRUE(platform.boxes.empty());
}

// A row of another file opens that file at its line in a tab of its own, or shows the tab that has it.
TEST_F(PhpErrorsReport, ARowOfAnotherFileOpensThatFileAtItsLine) {
    GiveTabFile(1, site->Path("index.php"));
    window->Inkwell1()->SetViewFlag(true);
    const auto follow = [this](const QString& row, int expectedTab, const std::string& file, int line) {
        SCOPED_TRACE(row.toStdString());
        window->SwitchToTab(1);
        ClickRow(row);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->CurrentTab(), expectedTab);
        EXPECT_EQ(window->Tabs().Document(expectedTab).File()->GetFileInfo().FullPath(), site->Path(file));
        EXPECT_EQ(CaretLine(), line);
    };
    follow(QStringLiteral("foreach() argument"), 2, "lib/index.php", 3);
    follow(QStringLiteral("$title"), 3, "myindex.php", 2);
    window->Inkwell1()->GotoLine(1);
    follow(QStringLiteral("foreach() argument"), 2, "lib/index.php", 3);  // shown, not opened again
    EXPECT_EQ(window->TabCount(), 3);
    // The tab's own rows still move the caret in the tab.
    window->SwitchToTab(1);
    ClickRow(QStringLiteral("cache is cold"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->CurrentTab(), 1);
    EXPECT_EQ(CaretLine(), 7);
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();

    // A file the log names that is gone says so, and opens nothing.
    std::filesystem::remove(site->Path("myindex.php"));
    window->CloseTab(3, false);
    window->SwitchToTab(1);
    ClickRow(QStringLiteral("$title"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_EQ(platform.BoxTexts(),
              QStringList{QString::fromStdString("Cannot open " + site->Path("myindex.php") +
                                                 ": there is no such file.")});
}

TEST_F(PhpErrorsReport, EachTabKeepsItsReportAndAddsWhatTheLogGainedAndAnotherTabMakesItsOwn) {
    GiveTabFile(1, site->Path("index.php"));
    EXPECT_EQ(Requested(), Report(PhpErrorsSite::kIndexRows));
    const std::shared_ptr<ErrorPaneReport> kept = window->Tabs().Document(1).ErrorReport();
    site->Run("cart.php");  // the log grows
    site->Run("index.php");
    const std::string indexRunAgain =
        std::string(PhpErrorsSite::kIndexRows)
            .substr(0, std::string(PhpErrorsSite::kIndexRows).find("<a href='Line#3@lib/index.php'>3: [lib"));
    EXPECT_EQ(Requested(), Report(std::string(PhpErrorsSite::kIndexRows) + indexRunAgain));
    EXPECT_EQ(window->Tabs().Document(1).ErrorReport(), kept);

    window->AddTab();
    GiveTabFile(2, site->Path("cart.php"));
    EXPECT_EQ(Requested(), Report(std::string(PhpErrorsSite::kCartRows) + PhpErrorsSite::kCartRows));
    window->SwitchToTab(1);
    EXPECT_EQ(Requested(), Report(std::string(PhpErrorsSite::kIndexRows) + indexRunAgain));

    FileInfo cart;  // another file opened into the tab: its own rows, not those kept for the last one
    cart.SetFullPath(site->Path("cart.php"));
    window->Tabs().Document(1).File()->SetFileInfo(cart);
    window->OpenIntoTab();
    EXPECT_EQ(Requested(), Report(std::string(PhpErrorsSite::kCartRows) + PhpErrorsSite::kCartRows));
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PhpErrorsReport, OtherCaptionsGiveNoReportAndAPaneWithoutRowsSaysWhy) {
    EXPECT_EQ(Requested(QStringLiteral("errors")), "Caption Not Recognized 'errors'\n");
    EXPECT_EQ(Requested(QStringLiteral("Errors ")), "Caption Not Recognized 'Errors '\n");
    EXPECT_FALSE(window->Tabs().Document(1).ErrorReport());

    // A tab without a file has no folder: an error_log in the program's working folder is not its log,
    // and its report waits until the tab names a file.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(site->Path("")));
    EXPECT_EQ(Requested(), Note("This tab has no file yet, so there is no error_log to read."));
    QDir::setCurrent(before);
    EXPECT_FALSE(window->Tabs().Document(1).ErrorReport());
    GiveTabFile(1, site->Path("cart.php"));
    EXPECT_EQ(Requested(), Report(PhpErrorsSite::kCartRows));

    window->AddTab();
    GiveTabFile(2, site->Path("lib/index.php"));  // no error_log in lib/
    EXPECT_EQ(Requested(), Note("No error_log in this folder."));
    window->AddTab();
    GiveTabFile(3, site->Path("about.php"));
    EXPECT_EQ(Requested(), Note("The error_log has no entries for about.php."));

    window->CloseAllTabs();
    EXPECT_EQ(Requested(), Note("No tab is open, so there is no error_log to read."));
    EXPECT_TRUE(platform.boxes.empty());
}

// A log that is there but cannot be read this time is not taken for an empty one for good.
TEST_F(PhpErrorsReport, ALogThatCouldNotBeReadIsReadAgainNextTime) {
    const std::string folder = dir.filePath("other").toStdString();
    std::filesystem::create_directories(folder + "/error_log");  // a folder where the log should be
    WriteFile("other/index.php", "<?php\n");
    GiveTabFile(1, folder + "/index.php");
    EXPECT_EQ(Requested(), Note("The error_log could not be read: Is a directory."));
    EXPECT_FALSE(window->Tabs().Document(1).ErrorReport());

    std::filesystem::remove(folder + "/error_log");
    PhpErrorsSite(folder).RunAll();
    EXPECT_EQ(Requested(), Report(PhpErrorsSite::kIndexRows));
    EXPECT_TRUE(window->Tabs().Document(1).ErrorReport());
}

// What the user sees: the pane's line when it has no rows, and the whole of a cut message when the mouse
// rests on its row, as the text it is.
TEST_F(PhpErrorsReport, TheEmptyPaneShowsWhyAndACutRowShowsItsWholeMessageOnHover) {
    for (const char* folder : {"quiet", "long"})
        std::filesystem::create_directories(dir.filePath(folder).toStdString());
    WriteFile("quiet/index.php", "<?php\n");
    GiveTabFile(1, dir.filePath("quiet/index.php").toStdString());
    window->Inkwell1()->SetViewFlag(true);
    EXPECT_EQ(window->Inkwell1()->ErrorsPane()->PlainText().trimmed(), "No error_log in this folder.");

    const std::string whole = "Undefined array key \"<b>" + std::string(320, 'k') + "\" & co";
    WriteFile("long/error_log", "[10-Jan-2024 10:00:00 UTC] PHP Warning:  short one in " +
                                    dir.filePath("long/index.php").toStdString() + " on line 1\n" +
                                    "[10-Jan-2024 10:00:01 UTC] PHP Warning:  " + whole + " in " +
                                    dir.filePath("long/index.php").toStdString() + " on line 2\n");
    WriteFile("long/index.php", "<?php\n$a = [];\n");
    window->AddTab();
    GiveTabFile(2, dir.filePath("long/index.php").toStdString());
    window->Inkwell1()->SetViewFlag(true);
    const QStringList rows = window->Inkwell1()->ErrorsPane()->PlainText().split(u'\n');
    ASSERT_EQ(rows.size(), 2) << rows.join(u'|').toStdString();
    const QString message = "PHP Warning:  " + QString::fromStdString(whole);
    EXPECT_EQ(rows[1], "2: " + message.left(300).simplified() + QChar(0x2026));

    EXPECT_EQ(TipOfRow(QStringLiteral("short one")), "");
    EXPECT_EQ(TipOfRow(QStringLiteral("kkkk")), "<p>" + message.toHtmlEscaped() + "</p>");

    // A message of megabytes: the tip shows its start, as the margin's tips do, and is laid out at once.
    std::filesystem::create_directories(dir.filePath("huge").toStdString());
    const std::string huge = "Huge <b>" + std::string(size_t(4) << 20, 'h');
    WriteFile("huge/error_log", "[10-Jan-2024 10:00:00 UTC] PHP Warning:  " + huge + " in " +
                                    dir.filePath("huge/index.php").toStdString() + " on line 1\n");
    WriteFile("huge/index.php", "<?php\n");
    window->AddTab();
    GiveTabFile(3, dir.filePath("huge/index.php").toStdString());
    window->Inkwell1()->SetViewFlag(true);
    const QString start = ("PHP Warning:  " + QString::fromStdString(huge)).left(TipText::kCharacters);
    EXPECT_EQ(TipOfRow(QStringLiteral("Huge")), "<p>" + start.toHtmlEscaped() + QChar(0x2026) + "</p>");
}
