// The command palette over the real window: what it lists, how typing filters it, and that Enter runs the
// chosen command as its menu item would.
#include "MainWindowFixture.h"

#include "commands/CommandPalette.h"
#include "components/editor/Inkwell.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

class Palette : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        window->activateWindow();
    }
    // Opens the palette from its menu item (its keys are the real-input lane's), and hands it to look
    // while it is open; Escape closes it after.
    void WithPalette(const std::function<void(CommandPalette&)> look) {
        QTimer::singleShot(0, [&] {
            auto* palette = dynamic_cast<CommandPalette*>(QApplication::activeModalWidget());
            ASSERT_NE(palette, nullptr);
            look(*palette);
            if (palette->isVisible()) QTest::keyClick(palette->Query(), Qt::Key_Escape);
        });
        window->Commands().Run("command-palette");
        QCoreApplication::processEvents();
    }
};

TEST_F(Palette, ListsHiddenCommandsWithTheirPlaceAndKeysButNotTheIdleOnes) {
    QStringList all;
    QString findRow;
    WithPalette([&](CommandPalette& p) {
        all = p.ShownCaptions();
        for (QTreeWidgetItem* row : p.List()->findItems("Find", Qt::MatchExactly))
            findRow = row->text(0) + " | " + row->text(1) + " | " + row->text(2);
    });
    for (const char* command :
         {"Code Library", "ParsePHPDocumentation", "PHP Error_Log", "Find", "Find Next", "Goto Line",
          "Open Group", "Save Group As...", "Close Tab", "Upload Portal", "Open From FTP", "Exit",
          "Close Current Tab", "Next Tab", "Previous Tab", "PHP Manual Page", "Errors Pane"})
        EXPECT_TRUE(all.contains(command)) << command;
    for (const char* idle : {"Echo Tabs", "Refresh Colors", "Command Palette..."})
        EXPECT_FALSE(all.contains(idle)) << idle;
    EXPECT_EQ(findRow, "Find | Tools | Ctrl+F");
}

TEST_F(Palette, TypingFiltersByWordsInAnyOrderIgnoringCase) {
    const struct {
        const char* typed;
        QStringList shown;
    } cases[] = {
        {"ftp open", {"Open From FTP"}},
        {"LIBRARY", {"Code Library"}},
        {"tab close", {"Close Tab", "Close Current Tab"}},
        {"help exit", {"Exit"}},
        {"ctrl+g", {"Goto Line"}},
        {"no such command", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QStringList shown;
        WithPalette([&](CommandPalette& p) {
            QTest::keyClicks(p.Query(), c.typed);
            shown = p.ShownCaptions();
        });
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(Palette, EnterRunsTheHighlightedCommandAsItsMenuItemWould) {
    // Up and Down move the highlight over the rows shown.
    WithPalette([&](CommandPalette& p) {
        QTest::keyClicks(p.Query(), "find");
        QTest::keyClick(p.Query(), Qt::Key_Down);
        EXPECT_EQ(p.List()->currentItem()->text(0), QStringLiteral("Find Next"));
        QTest::keyClick(p.Query(), Qt::Key_Up);
        EXPECT_EQ(p.List()->currentItem()->text(0), QStringLiteral("Find"));
    });
    platform.AnswerInputBox("7");
    WithPalette([&](CommandPalette& p) {
        QTest::keyClicks(p.Query(), "line");
        EXPECT_EQ(p.ShownCaptions().value(0), QStringLiteral("Goto Line"));
        QTest::keyClick(p.Query(), Qt::Key_Return);
    });
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.inputs.size(), 1u);
    EXPECT_EQ(platform.inputs[0].prompt, QStringLiteral("What line number would you like to goto?"));

    // A hidden command: the Code Library window opens.
    WithPalette([&](CommandPalette& p) {
        QTest::keyClicks(p.Query(), "code lib");
        QTest::keyClick(p.Query(), Qt::Key_Return);
    });
    QCoreApplication::processEvents();
    QWidget* library = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmCodeLibrary") && w->isVisible()) library = w;
    ASSERT_NE(library, nullptr);
    library->close();
    delete library;
}

// File > Recent's files, which the menu gains as the user works, are listed in their place too.
TEST_F(Palette, ListsTheRecentFilesAndShowsTheOneChosen) {
    const std::string path = WriteFile("recent.txt", "recent\n");
    platform.AnswerFileDialog(QString::fromStdString(path));
    window->Commands().Run("open-from-network");
    const int32_t tab = window->CurrentTab();
    window->Commands().Run("new-tab");
    QStringList shown;
    QString where;
    WithPalette([&](CommandPalette& p) {
        QTest::keyClicks(p.Query(), "recent.txt");
        shown = p.ShownCaptions();
        if (p.List()->currentItem()) where = p.List()->currentItem()->text(1);
        QTest::keyClick(p.Query(), Qt::Key_Return);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{"1  " + QString::fromStdString(path)});
    EXPECT_EQ(where, "File › Recent");
    EXPECT_EQ(window->CurrentTab(), tab);  // the tab that has the file, not a new one
    EXPECT_EQ(window->TabCount(), tab + 1);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(Palette, EscapeRunsNothing) {
    WithPalette([&](CommandPalette& p) { QTest::keyClicks(p.Query(), "exit"); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(platform.boxes.empty());
}
