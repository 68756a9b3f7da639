// The main window on its own: start-up, layout, menus, exit, the About box and the focus-loss hook.
#include "MainWindowFixture.h"

#include "app/FocusHook.h"
#include "app/MainLayout.h"
#include "app/frmAbout.h"
#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"
#include "components/model/CodeContainers.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtGui/qevent.h>

TEST(MainLayoutNumbers, FollowTheWindowSizeAndNeverGoNegative) {
    // Widths are the window's less 280, the editor's height is the window's less 1630: 11880 gives
    // 11600 and 8265 gives 6635. The tab strip turns only a negative width into 1, so 280 leaves
    // it 0 and 279 makes it 1. The editor's width and height are 1 whenever the result is 0 or
    // less.
    struct Case {
        float width, height;
        float tabsWidth, inkWidth, inkTop, inkHeight;
    } cases[] = {
        {11880, 8265, 11600, 11600, 375, 6635},  // the window as it first opens
        {280, 8265, 0, 1, 375, 6635},            // exactly as wide as the margins: the strip is 0 wide
        {279, 8265, 1, 1, 375, 6635},            // narrower
        {0, 0, 1, 1, 375, 1},                    // too low for the editor
        {11880, 1630, 11600, 11600, 375, 1},     // 1630 = 375 + 80 + 375 + 800: height would be 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const MainLayout l = MainLayout::Compute({c.width, c.height, 375, 375});
        // The left edges and tops do not depend on the window's size; they hold even for a window
        // of 0 by 0.
        EXPECT_EQ(l.tabsLeft, 40);
        EXPECT_EQ(l.tabsTop, 0);
        EXPECT_EQ(l.tabsWidth, c.tabsWidth);
        EXPECT_EQ(l.inkLeft, 40);
        EXPECT_EQ(l.inkTop, c.inkTop);
        EXPECT_EQ(l.inkWidth, c.inkWidth);
        EXPECT_EQ(l.inkHeight, c.inkHeight);
    }
}

class MainWindow : public MainWindowFixture {};

TEST_F(MainWindow, OpensAtItsInitialSizeAndLaysItselfOut) {
    Start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Penwick"));
    const MainLayout& l = window->LastLayout();
    // The window's real size is in whole pixels, which cannot match every layout unit, hence the
    // tolerance.
    EXPECT_NEAR(l.tabsWidth, 11600, 15);
    EXPECT_NEAR(l.inkHeight, 6635, 15);
    // QRect's bottom() is the last row inside the rectangle, so the editor starts on the very next
    // row, with no gap or overlap.
    EXPECT_EQ(window->Inkwell1()->geometry().top(), window->Tabs1()->geometry().bottom() + 1);
    EXPECT_EQ(window->Inkwell1()->width(), window->Px(l.inkWidth));

    // Both sizes are below what the margins take: 200 - 280 and 1000 - 1630 are negative, so the
    // editor shrinks to 1 by 1.
    window->resize(window->Px(200), window->Px(1000));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->LastLayout().inkWidth, 1);
    EXPECT_EQ(window->LastLayout().inkHeight, 1);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(MainWindow, StartsWithOrWithoutAStyleFileAndSurvivesABadOne) {
    struct Case {
        const char* css;  // nullptr: no file
        // The least number of problems expected; how many the parser finds in broken text is left
        // open.
        size_t problems;
    } cases[] = {{nullptr, 0}, {"editor { background: #fafafa; }", 0}, {"php.keyword { color: ; } {{{ }", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.css ? c.css : "no style file");
        // The rows share one folder, so a style file from an earlier row must not reach the next.
        QFile::remove(dir.filePath("AppStyles.css"));
        if (c.css) WriteFile("AppStyles.css", c.css);
        Start();
        EXPECT_EQ(window->TabCount(), 1);
        EXPECT_TRUE(platform.boxes.empty());
        // The text is kept exactly as read, even when it does not parse; without a file it is
        // empty.
        EXPECT_EQ(window->Containers()->StyleText().Text(), c.css ? std::string(c.css) : std::string());
        EXPECT_GE(window->Containers()->StyleParser().Problems().size(), c.problems);
        if (c.css) {
            EXPECT_LE(window->Containers()->ParseClock().StartTime,
                      window->Containers()->ParseClock().EndTime);
        }
        // Each row needs a window that reads the style file anew at its start.
        window.reset();
    }
}

TEST_F(MainWindow, MenusHaveTheirItemsInOrderAndHideTheHiddenOnes) {
    Start();
    const char* hidden[] = {"mnuOpenGroup",
                            "mnuSaveAsGroup",
                            "mnuClose",
                            "mnuColorWords",
                            "mnuToolsFind",
                            "mnuToolsFindNext",
                            "mnuCodeLibrary",
                            "mnuPHPErrors",
                            "mnuFixEOR",
                            "mnuGotoLine",
                            "mnuHelpParsePHPDocumentation"};
    // Hidden items must still exist under their names. The flag is the action's own, so no menu
    // has to be opened to read it.
    for (const char* name : hidden) {
        ASSERT_NE(window->Menu(name), nullptr) << name;
        EXPECT_FALSE(window->Menu(name)->isVisible()) << name;
    }
    QStringList top;
    for (QAction* a : window->menuBar()->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{"&File", "&Tools", "&Help"}));
    QStringList help;
    // actions() lists hidden entries too, which is why mnuHelpParsePHPDocumentation appears here
    // between the two visible ones.
    for (QAction* a : window->Menu("mnuHelp")->menu()->actions())
        help << a->objectName();
    EXPECT_EQ(help, (QStringList{"mnuAbout", "mnuHelpParsePHPDocumentation", "mnuExit"}));
    const std::pair<const char*, QKeySequence> keys[] = {
        {"mnuSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnuNew", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mnuOpenNetwork", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuOpenFromFTP", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {"mnuExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"mnuCommandPalette", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        {"mnuErrorsPane", QKeySequence(Qt::Key_F8)},
    };
    for (const auto& [name, key] : keys)
        EXPECT_EQ(window->Menu(name)->shortcut(), key) << name;
}

TEST_F(MainWindow, ExitAsksAboutEachChangedTabLastFirst) {
    Start();
    const std::string one = WriteFile("one.txt", "one\n");
    const std::string two = WriteFile("two.txt", "two\n");
    GiveTabFile(1, one);
    Type("A");
    window->mnuNew_Click();  // tab 2: unchanged, no question
    window->mnuNew_Click();
    GiveTabFile(3, two);
    Type("C");
    // Answers are used up in this order, and the files show who got which. Were tab 1 asked first,
    // its No would leave one.txt alone and the Yes would write tab 3's edit to two.txt.
    platform.AnswerMsgBox(MsgAnswer::No);   // tab 3
    platform.AnswerMsgBox(MsgAnswer::Yes);  // tab 1
    window->Menu("mnuExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(ReadFile(two), "two\n");
    EXPECT_EQ(ReadFile(one), "Aone\n");
}

TEST_F(MainWindow, AFailingHandlerIsShownNotACrash) {
    Start();
    // Guarded catches what the function throws and shows its text in a single box, so the
    // exception does not travel on into Qt's event handling.
    window->Guarded([] { throw std::runtime_error("Cannot save 'x.php': disk full"); });
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("Cannot save 'x.php': disk full"));
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Kestrow_Penwick"));
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::OK);
}

TEST_F(MainWindow, AClickOnTheBareWindowReachesTheEditor) {
    Start();
    // One pixel from the left edge and just under the menu bar lies in the left margin, clear of
    // both the tab strip and the editor.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(1, window->menuBar()->height() + 2));
    EXPECT_EQ(window->Inkwell1()->FormClickedCount(), 1);
    // The tab strip takes this click itself, so the editor's count stays at 1.
    QTest::mouseClick(window->Tabs1(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->Inkwell1()->FormClickedCount(), 1);
}

TEST_F(MainWindow, SimStartSaysSo) {
    Start();
    emit window->Inkwell1()->SimStart();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("SimStart"));
    EXPECT_EQ(platform.boxes[0].title, Platform::AppTitle());
}

TEST(AboutBox, ShowsTitleVersionAndDescriptionAndClosesOnEnterOrEscape) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        frmAbout about;
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About Kestrow_Penwick"));
        EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Kestrow_Penwick"));
        // The version is spelt out here, so raising it means changing this line too.
        EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version 0.5.0"));
        EXPECT_EQ(about.lblDescription->text(),
                  QStringLiteral("This is a text editor.  It works for both local and ftp internet files."));
        // exec() does not return until the dialog closes, so the key is scheduled beforehand and
        // arrives once the dialog's own event loop runs.
        QTimer::singleShot(0, &about, [&] { QTest::keyClick(&about, key); });
        about.exec();
        EXPECT_FALSE(about.isVisible());
    }
}

TEST(FocusLossHook, TellsTheEditorOnceWhenTheApplicationIsLeft) {
    // sendEvent delivers at once, so the counts can be read straight after it. Only the event is
    // sent; the desktop's real focus plays no part.
    auto send = [](Qt::ApplicationState state) {
        QApplicationStateChangeEvent event(state);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    };
    struct Case {
        QString programFile, host;
        int expected;
    } cases[] = {
        {"/opt/penwick/penwick", "", 1},
        {"/opt/penwick/penwick", "DEVHOST.EXE", 1},
        {"  /home/me/tools/DevHost.exe ", "devhost.exe", 0},  // inside the development host: no hook
    };
    for (const Case& c : cases) {
        ScriptedPlatform platform;
        Inkwell editor(platform);
        QWidget window;
        // The program's file name is compared with the host's, ignoring case and surrounding
        // spaces: "  /home/me/tools/DevHost.exe " matches "devhost.exe" and gets no hook. An empty
        // host matches nothing, so the first row is hooked.
        FocusHook hook(&window, &editor, c.programFile, c.host);
        hook.InstallFocusHook();
        EXPECT_EQ(hook.Installed(), c.expected == 1);
        send(Qt::ApplicationActive);
        send(Qt::ApplicationInactive);
        send(Qt::ApplicationActive);  // coming back tells nothing
        EXPECT_EQ(editor.AppDeactivatedCount(), c.expected) << c.programFile.toStdString();
        hook.RemoveFocusHook();
        // Leaving again after the hook is removed must add nothing to the count.
        send(Qt::ApplicationInactive);
        EXPECT_EQ(editor.AppDeactivatedCount(), c.expected);
        send(Qt::ApplicationActive);
    }
}
