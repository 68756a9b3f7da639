// The PHP function index in the window: with PHPDeclares.txt in the program folder, PHP tabs offer its
// function names and call tips, and F1 opens a function's manual page in the browser.
#include "MainWindowFixture.h"

#include "components/editor/Inkwell.h"
#include "components/editor/InkwellCompletion.h"
#include "php/PhpFunctionSource.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <fstream>
#include <string>

namespace {
using Sci = QsciScintillaBase;

const QString kFixture = QStringLiteral(PENWICK_SOURCE_DIR "/tests/phpcore/PhpFunctionIndex/PHPDeclares.txt");

// The rows of the completion list on the screen.
QStringList ListRows() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* list = qobject_cast<QListWidget*>(w); list && list->isVisible()) {
            QStringList rows;
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
            return rows;
        }
    return {};
}

}  // namespace

class PhpFunctions : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(QFile::copy(kFixture, dir.filePath("PHPDeclares.txt")));
    }
    void StartActive() {
        Start();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Opens a file of this text in a new tab, the caret at its end.
    void OpenTab(const std::string& name, const std::string& text) {
        platform.AnswerFileDialog(QString::fromStdString(WriteFile(name, text)));
        window->Commands().Run("open-from-network");
        Editor()->SendScintilla(Sci::SCI_DOCUMENTEND);
        Editor()->setFocus();
    }
    QsciScintilla* Editor() const { return window->Inkwell1()->Editor(); }
    InkwellCompletion& Completion() const { return window->Inkwell1()->Completion(); }
    void PressF1At(long caret) {
        Editor()->SendScintilla(Sci::SCI_GOTOPOS, caret);
        QTest::keyClick(Editor(), Qt::Key_F1);
    }
};

TEST_F(PhpFunctions, APhpTabListsTheIndexsFunctionsAndEnterPutsInTheName) {
    StartActive();
    OpenTab("page.php", "<?php\n");
    Type("str");
    ASSERT_TRUE(Completion().ListShown());
    EXPECT_EQ(ListRows(), (QStringList{
                              "strlen(string $string): int",
                              "strpos(string $haystack, string $needle, int $offset = 0): int|false",
                              "strrev ( string $string ) : string",
                              "str_pad( string $string, int $length, string $pad_string = \" \", int "
                              "$pad_type = STR_PAD_RIGHT ): string",
                              "str_replace( array|string $search, array|string $replace, string|array "
                              "$subject, int &$count = null ): string|array",
                          }));
    Type("_r");
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(Editor()->text(), "<?php\nstr_replace");
    EXPECT_TRUE(window->Tabs().Document(2).IsChanged());

    // Other kinds of tab get no list.
    OpenTab("notes.txt", "");
    Type("str");
    EXPECT_FALSE(Completion().ListShown());
    EXPECT_EQ(Editor()->text(), "str");
}

TEST_F(PhpFunctions, AnOpeningBracketAfterAFunctionShowsItsDeclarations) {
    StartActive();
    OpenTab("page.php", "<?php\n");
    Type("$n = strlen(");
    ASSERT_TRUE(Completion().TipShown());
    EXPECT_EQ(Completion().TipText(), "strlen(string $string): int");
    Type("$s);");
    QTest::keyClick(Editor(), Qt::Key_Return);
    Type("$t = IMPLODE(");
    ASSERT_TRUE(Completion().TipShown());
    EXPECT_EQ(Completion().TipText(),
              "implode(string $separator, array $array): string\nimplode(array $array): string");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(Completion().TipShown());
}

TEST_F(PhpFunctions, F1OpensTheManualPageOfAKnownFunctionOnly) {
    environment.phpManualSite = QStringLiteral("https://www.php.net/");
    StartActive();
    const std::string text = "<?php $s = str_replace('a', 'b', STRLEN($t)) . foo($s);";
    OpenTab("page.php", text);
    const struct {
        const char* at;
        const char* url;  // nullptr: none opened
        const char* status;
    } cases[] = {
        {"replace", "https://www.php.net/manual/en/function.str-replace.php", ""},
        {"STRLEN", "https://www.php.net/manual/en/function.strlen.php", ""},
        {"foo", nullptr, "No PHP manual page for foo"},
        {"$s =", nullptr, "No PHP manual page for s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        platform.openedUrls.clear();
        window->findChild<QLabel*>("StatusBar1")->clear();
        PressF1At(static_cast<long>(text.find(c.at)) + 1);
        EXPECT_EQ(platform.openedUrls, c.url ? QStringList{c.url} : QStringList{});
        EXPECT_EQ(window->StatusText(), c.status);
    }

    // A browser that cannot be started is named in the status bar.
    platform.browserMissing = true;
    PressF1At(static_cast<long>(text.find("STRLEN")));
    EXPECT_EQ(window->StatusText(),
              "Cannot open https://www.php.net/manual/en/function.strlen.php in a browser");

    // The command palette lists the command with its key.
    QAction* command = window->Commands().Action("php-manual-page");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "PHP Manual Page");
    EXPECT_EQ(command->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(PhpFunctions, WithoutAnIndexNothingIsOfferedUntilOneIsWritten) {
    QFile::remove(dir.filePath("PHPDeclares.txt"));
    StartActive();
    OpenTab("page.php", "<?php strlen");
    PressF1At(8);
    EXPECT_TRUE(platform.openedUrls.isEmpty());
    EXPECT_EQ(window->StatusText(), "No PHP function index yet: ParsePHPDocumentation makes one");
    Editor()->SendScintilla(Sci::SCI_DOCUMENTEND);
    Type(" str");
    EXPECT_FALSE(Completion().ListShown());

    // The file is looked for again at the next word.
    ASSERT_TRUE(QFile::copy(kFixture, dir.filePath("PHPDeclares.txt")));
    Type(" tri");
    EXPECT_TRUE(Completion().ListShown());
}

// An installed Penwick cannot write beside itself: its index lives in the user's data folder.
TEST_F(PhpFunctions, AnInstalledPenwickReadsTheIndexFromTheUsersFolder) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("share/penwick")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("user")));
    ASSERT_TRUE(QFile::rename(dir.filePath("PHPDeclares.txt"), dir.filePath("user/PHPDeclares.txt")));
    environment.programFolder = dir.filePath("share/penwick");
    environment.userFolder = dir.filePath("user");
    StartActive();
    OpenTab("page.php", "<?php\n");
    Type("str");
    EXPECT_TRUE(Completion().ListShown());
}

// A large index is read on a worker thread: the first word gets no list until it is in, then the
// editor is told. Look-ups that cannot wait (F1) wait for it; a file written anew is read again.
TEST(PhpFunctionSourceTest, ALargeIndexIsReadAsideAndTheEditorToldOnce) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("PHPDeclares.txt").toStdString();
    ASSERT_TRUE(QFile::copy(kFixture, QString::fromStdString(path)));
    int told = 0;
    PhpFunctionSource source(
        path, [&] { ++told; }, 1);

    EXPECT_TRUE(source.WordsStarting("str").empty());
    QTRY_COMPARE(told, 1);
    EXPECT_EQ(source.WordsStarting("str").size(), 5u);
    EXPECT_EQ(source.TipFor("TRIM"),
              "trim(string $string, string $characters = \" \\n\\r\\t\\v\\x00\"): string");
    QTest::qWait(20);
    EXPECT_EQ(told, 1);

    // Written anew while a read was under way: the look-up waits for the new file's read.
    std::ofstream(path, std::ios::trunc) << "strtr(string $string, array $replace_pairs): string\n";
    source.Forget();
    EXPECT_TRUE(source.WordsStarting("str").empty());
    ASSERT_NE(source.Index(), nullptr);
    EXPECT_EQ(source.Index()->Size(), 1u);
    EXPECT_EQ(source.WordsStarting("str").size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1);  // the look-up took it first: no second news

    // Going while a read is under way waits for it.
    auto leaving = std::make_unique<PhpFunctionSource>(
        path, [&] { ++told; }, 1);
    leaving->WordsStarting("str");
    leaving.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1);
}
