// The error_log's entries as marks in the editor: made when the Errors pane opens (F8), on the file's own
// lines only, underlining the line's text without its blanks; they move with the text when a line goes in
// above them, show their messages when the mouse rests on the marker or the underlined text, and each tab
// shows its own.
#include "MainWindowFixture.h"

#include "components/editor/Inkwell.h"
#include "components/editor/InkwellMarks.h"

#include <QTest>
#include <QToolTip>
#include <Qsci/qsciscintilla.h>

namespace {
using Sci = QsciScintillaBase;
const std::string kStamp = "[10-Jan-2024 10:00:00 UTC] PHP ";
}  // namespace

class ErrorMarks : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        path = WriteFile("page.php", "<?php\n  echo $x;  \n\nfoo();\n");
        WriteFile("error_log",
                  kStamp + "Warning:  Undefined variable $x in " + path + " on line 2\n" + kStamp +
                      "Fatal error:  Uncaught Error: Call to undefined function foo() in " + path + ":4\n" +
                      kStamp + "Notice:  in another file in " + dir.filePath("lib/page.php").toStdString() +
                      " on line 1\n" + kStamp + "Warning:  once more in " + path + " on line 4\n");
        GiveTabFile(1, path);
    }
    QsciScintilla* Editor() const { return window->Inkwell1()->Editor(); }
    InkwellMarks& Marks() const { return window->Inkwell1()->ErrorMarks(); }
    long Send(unsigned int message, unsigned long w = 0, long l = 0) const {
        return Editor()->SendScintilla(message, w, l);
    }
    long LineStart(int line) const { return Send(Sci::SCI_POSITIONFROMLINE, line - 1); }
    // Which characters of a line (from 1) are underlined, as "-" and " ".
    std::string Underlined(int line) const {
        std::string shown;
        for (long at = LineStart(line); at < Send(Sci::SCI_GETLINEENDPOSITION, line - 1); ++at)
            shown += Send(Sci::SCI_INDICATORVALUEAT, InkwellMarks::kIndicator, at) ? '-' : ' ';
        return shown;
    }
    // The tip shown when the mouse rests on the text of a line (from 1) at column, or on its marker
    // (column -1); empty when none.
    QString TipAt(int line, int column) {
        const long position = LineStart(line) + std::max(column, 0);
        const int y = int(Send(Sci::SCI_POINTYFROMPOSITION, 0, position)) + 2;
        const int x = column < 0 ? 3 : int(Send(Sci::SCI_POINTXFROMPOSITION, 0, position)) + 2;
        // A tip hides only after a while: one that is not the editor's stands for none.
        const QString none = QStringLiteral("none");
        QToolTip::showText(Editor()->mapToGlobal(QPoint(x, y)), none, Editor());
        emit Editor()->SCN_DWELLSTART(column < 0 ? -1 : int(position), x, y);
        return QToolTip::isVisible() && QToolTip::text() != none ? QToolTip::text() : QString();
    }

    std::string path;
};

TEST_F(ErrorMarks, TheLogsEntriesMarkTheirLinesAndMoveWithTheText) {
    EXPECT_TRUE(Marks().MarkedLines().empty());
    EXPECT_EQ(Send(Sci::SCI_GETMARGINWIDTHN, 1), 0);  // no marks, no margin for them
    window->Inkwell1()->SetViewFlag(true);
    EXPECT_EQ(Marks().MarkedLines(), (std::vector<int64_t>{2, 4}));
    EXPECT_GT(Send(Sci::SCI_GETMARGINWIDTHN, 1), 0);
    EXPECT_EQ(Underlined(2), "  --------  ");
    EXPECT_EQ(Underlined(4), "------");
    EXPECT_EQ(Underlined(1), "     ");
    EXPECT_EQ(Marks().MessagesOf(4),
              (QStringList{"PHP Fatal error:  Uncaught Error: Call to undefined function foo()",
                           "PHP Warning:  once more"}));

    // A line typed in above them: the marks and underlines go down with their lines.
    Editor()->setCursorPosition(0, 0);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(Marks().MarkedLines(), (std::vector<int64_t>{3, 5}));
    EXPECT_EQ(Underlined(3), "  --------  ");
    EXPECT_EQ(Marks().MessagesOf(3), QStringList{"PHP Warning:  Undefined variable $x"});
    EXPECT_TRUE(Marks().MessagesOf(2).isEmpty());

    // Reopening the pane keeps the report it made, and the marks where the text took them.
    window->Inkwell1()->SetViewFlag(false);
    window->Inkwell1()->SetViewFlag(true);
    EXPECT_EQ(Marks().MarkedLines(), (std::vector<int64_t>{3, 5}));
}

TEST_F(ErrorMarks, TheMouseRestingOnAMarkerOrTheUnderlinedTextShowsTheLinesMessages) {
    window->Inkwell1()->SetViewFlag(true);
    const QString both =
        QStringLiteral("PHP Fatal error:  Uncaught Error: Call to undefined function foo()<br>"
                       "PHP Warning:  once more");
    EXPECT_TRUE(TipAt(4, -1).contains(both)) << TipAt(4, -1).toStdString();
    EXPECT_TRUE(TipAt(2, 4).contains(QStringLiteral("Undefined variable $x")));
    EXPECT_TRUE(TipAt(2, 0).isEmpty());  // the blanks before the text are not underlined
    EXPECT_TRUE(TipAt(1, 2).isEmpty());
    EXPECT_TRUE(TipAt(1, -1).isEmpty());
    EXPECT_TRUE(TipAt(3, -1).isEmpty());
}

TEST_F(ErrorMarks, EachTabShowsItsOwnMarks) {
    window->Inkwell1()->SetViewFlag(true);
    window->Commands().Run("new-tab");
    GiveTabFile(2, WriteFile("other.php", "<?php\n"));
    EXPECT_TRUE(Marks().MarkedLines().empty());
    EXPECT_EQ(Send(Sci::SCI_GETMARGINWIDTHN, 1), 0);
    window->SwitchToTab(1);
    EXPECT_EQ(Marks().MarkedLines(), (std::vector<int64_t>{2, 4}));
    EXPECT_GT(Send(Sci::SCI_GETMARGINWIDTHN, 1), 0);

    // Another file opened into the tab has none of them.
    FileInfo other;
    other.SetFullPath(dir.filePath("other.php").toStdString());
    window->Tabs().Document(1).File()->SetFileInfo(other);
    window->OpenIntoTab();
    EXPECT_TRUE(Marks().MarkedLines().empty());
    EXPECT_EQ(Send(Sci::SCI_GETMARGINWIDTHN, 1), 0);
}
