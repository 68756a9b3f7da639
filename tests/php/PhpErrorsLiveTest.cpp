// The Errors pane while it is open: entries PHP writes into the local error_log appear on their own, marked
// as new until the pane is opened again; F5 in the pane reads at once; a rotated log is read anew; a
// closed pane watches nothing.
#include "MainWindowFixture.h"
#include "PhpErrorsSite.h"

#include "ErrorPaneText.h"
#include "components/editor/Inkwell.h"
#include "php/ErrorLogWatch.h"

#include <QTest>
#include <QTextBlock>

#include <filesystem>

namespace {

// The rows of index.php alone, as running it again adds them.
const std::string kIndexOwnRows = [] {
    const std::string rows = PhpErrorsSite::kIndexRows;
    return rows.substr(0, rows.find("<a href='Line#3@lib/index.php'>3: [lib"));
}();

}  // namespace

class PhpErrorsLive : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        site = std::make_unique<PhpErrorsSite>(dir.filePath("site").toStdString());
        site->RunAll();
        Start();
        GiveTabFile(1, site->Path("index.php"));
        window->Inkwell1()->SetViewFlag(true);
    }
    ErrorRowsView* Pane() const { return window->Inkwell1()->ErrorsPane(); }
    // The pane's rows, each with "*" in front when it is marked new (bold).
    QStringList Rows() const { return PaneRows(*Pane(), true); }
    // F5 with the keyboard in the pane.
    void PressF5() {
        Pane()->setFocus();
        QTest::keyClick(Pane(), Qt::Key_F5);
    }
    std::string Report() const { return WholeReport(window->Tabs().Document(1).ErrorReport()->pieces); }
    static std::string Body(const std::string& rows) { return "<BODY>\n" + rows + "</BODY>\n"; }

    std::unique_ptr<PhpErrorsSite> site;
};

TEST_F(PhpErrorsLive, EntriesWrittenWhileThePaneIsOpenAppearMarkedNewUntilItIsOpenedAgain) {
    ASSERT_EQ(Rows().size(), 7) << Rows().join(u'|').toStdString();
    site->Run("cart.php");  // another file's entries add nothing
    site->Run("index.php");
    QTRY_COMPARE_WITH_TIMEOUT(Rows().size(), 12, 2000);
    const QStringList rows = Rows();
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].startsWith(u'*'), i >= 7) << rows[i].toStdString();
    EXPECT_EQ(rows[7], "*2: PHP Warning: Undefined variable $undefined");
    EXPECT_EQ(Report(), Body(PhpErrorsSite::kIndexRows + kIndexOwnRows));

    // Closed, the pane watches nothing; opened again, it shows what came meanwhile, nothing marked.
    window->Inkwell1()->SetViewFlag(false);
    site->Run("index.php");
    QTest::qWait(300);
    EXPECT_EQ(Report(), Body(PhpErrorsSite::kIndexRows + kIndexOwnRows));
    window->Inkwell1()->SetViewFlag(true);
    EXPECT_EQ(Report(), Body(PhpErrorsSite::kIndexRows + kIndexOwnRows + kIndexOwnRows));
    EXPECT_EQ(Rows().size(), 17);
    EXPECT_FALSE(Rows().join(u'|').contains(u'*'));
}

TEST_F(PhpErrorsLive, F5InThePaneReadsAtOnceAndARotatedLogIsReadAnew) {
    site->Run("index.php");
    // No event has been handled since PHP wrote: only F5 can have read the entries.
    PressF5();
    EXPECT_EQ(Report(), Body(PhpErrorsSite::kIndexRows + kIndexOwnRows));
    EXPECT_EQ(Rows().size(), 12);

    // Rotated: the old log moved aside, PHP starts a new one; the pane holds the new log's rows only.
    std::filesystem::rename(site->Path("error_log"), site->Path("error_log.1"));
    site->Run("index.php");
    QTRY_COMPARE_WITH_TIMEOUT(Rows().size(), 5, 2000);
    EXPECT_EQ(Report(), Body(kIndexOwnRows));
    // And cut short in place, as a log emptied by hand.
    std::filesystem::resize_file(site->Path("error_log"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Pane()->PlainText().trimmed(),
                              QStringLiteral("The error_log has no entries for index.php."), 2000);
    site->Run("myindex.php");
    PressF5();
    EXPECT_EQ(Rows().join(u'|').toStdString(), "*2: [myindex.php] PHP Warning: Undefined variable $title");
}
