// What Penwick keeps from one run to the next: the tabs of a clean Exit, File > Recent, the window's size
// and place and the Errors pane's width; and how the last session and the journal of unsaved text share
// the tab set when both name a file.
#include "MainWindowFixture.h"
#include "OtherUser.h"

#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"
#include "components/journal/JournalBook.h"

#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

class Remember : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        environment.settings = AppSettings(dir.filePath(QStringLiteral("penwick.ini")));
    }
    // As main() starts Penwick: the window shown, then the last session's tabs.
    void StartAgain() {
        window = std::make_unique<frmPenwick2>(platform, environment, links);
        window->show();
        window->RestoreLastSession();
        QCoreApplication::processEvents();
    }
    void Exit() {
        window->Commands().Run("exit");
        ASSERT_FALSE(window->isVisible());
        window.reset();
    }
    void Open(const std::string& path) {
        platform.AnswerFileDialog(QString::fromStdString(path));
        window->Commands().Run("open-from-network");
    }
    QsciScintilla* Editor() const { return window->Inkwell1()->Editor(); }
    std::pair<int, int> Caret() const {
        int line = 0, index = 0;
        Editor()->getCursorPosition(&line, &index);
        return {line, index};
    }
    QStringList RecentTexts() const {
        QStringList texts;
        for (QAction* action : window->RecentMenu()->actions())
            texts << action->text();
        return texts;
    }
    static std::string Lines(int count) {
        std::string text;
        for (int n = 1; n <= count; ++n)
            text += "line " + std::to_string(n) + "\n";
        return text;
    }
};

TEST_F(Remember, TheTabsOfACleanExitComeBackInOrderWithCaretScrollAndCurrentTab) {
    const std::string a = WriteFile("a.txt", Lines(3));
    const std::string b = WriteFile("b.php", Lines(300));
    const std::string c = WriteFile("c.txt", "é\xC3\xA9 wide\n");
    Start();
    Open(a);
    Open(b);
    Editor()->setCursorPosition(130, 4);
    Editor()->setFirstVisibleLine(120);
    Open(c);
    Editor()->setCursorPosition(0, 4);  // after two characters of two bytes each
    window->Commands().Run("new-tab");  // an untitled tab is not part of the session
    Type("not kept here");
    window->SwitchToTab(3);
    platform.AnswerMsgBox(MsgAnswer::No);
    Exit();

    StartAgain();
    EXPECT_EQ(Captions(), (QStringList{"a.txt", "b.php", "c.txt"}));
    EXPECT_EQ(window->CurrentTab(), 2);
    EXPECT_EQ(Caret(), std::make_pair(130, 4));
    EXPECT_EQ(Editor()->firstVisibleLine(), 120);
    window->SwitchToTab(3);
    EXPECT_EQ(Caret(), std::make_pair(0, 4));
    window->SwitchToTab(1);
    EXPECT_EQ(Caret(), std::make_pair(0, 0));
    EXPECT_TRUE(platform.ScriptUsedUp());
    EXPECT_EQ(platform.boxes.size(), 1u);  // the question about the untitled tab, nothing since
}

// The settings and the last session name servers, users, key files and the files worked on. Another user
// of the computer reads none of them, even in a settings folder open to all: not a file made now, nor one
// an older Penwick left readable by everybody.
TEST_F(Remember, AnotherUserReadsNeitherTheSettingsNorTheSession) {
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    const std::string session = dir.filePath(QStringLiteral("session.ini")).toStdString();
    const std::string settings = dir.filePath(QStringLiteral("penwick.ini")).toStdString();
    WriteFile("session.ini", "[Tab1]\n");
    ASSERT_EQ(::chmod(session.c_str(), 0644), 0);
    const std::string page = WriteFile("a.txt", "text\n");
    Start();
    Open(page);
    Exit();
    for (const std::string& file : {session, settings}) {
        SCOPED_TRACE(file);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_FALSE(OtherUserCanRead(file));
    }
    StartAgain();
    EXPECT_EQ(Captions(), QStringList{"a.txt"});
}

TEST_F(Remember, FilesGoneSinceAreNamedInOneMessageAndSkipped) {
    const std::string a = WriteFile("a.txt", "a\n"), b = WriteFile("b.txt", "b\n"),
                      c = WriteFile("c.txt", "c\n");
    Start();
    for (const std::string& path : {a, b, c})
        Open(path);
    Exit();
    std::filesystem::remove(a);
    std::filesystem::remove(c);

    StartAgain();
    EXPECT_EQ(Captions(), QStringList{"b.txt"});
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.contains(QString::fromStdString(a)));
    EXPECT_TRUE(platform.boxes[0].text.contains(QString::fromStdString(c)));
    EXPECT_FALSE(platform.boxes[0].text.contains(QString::fromStdString(b)));
}

TEST_F(Remember, RestoreSessionOffOpensNothing) {
    const std::string a = WriteFile("a.txt", "a\n");
    Start();
    Open(a);
    Exit();
    AppSettings(dir.filePath(QStringLiteral("penwick.ini"))).Open()->setValue("RestoreSession", false);

    StartAgain();
    EXPECT_EQ(window->TabCount(), 1);
    EXPECT_FALSE(window->Tabs().Document(1).File()->GetFileInfo().NamesFile());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(Remember, RecentFilesAreNewestFirstOnceEachAndAGoneOneIsReportedAndDropped) {
    const std::string a = WriteFile("a&b.txt", "a\n"), b = WriteFile("b.txt", "b\n");
    Start();
    EXPECT_FALSE(window->Commands().Action("recent")->isEnabled());
    Open(a);
    Open(b);
    Open(a);
    // Saved under a new name: the new file comes first.
    const std::string saved = dir.filePath(QStringLiteral("saved.txt")).toStdString();
    platform.AnswerChoice(0);  // on this computer
    platform.AnswerFileDialog(QString::fromStdString(saved));
    window->Commands().Run("save-as");
    ASSERT_TRUE(std::filesystem::exists(saved));
    const QStringList expected = {"&1  " + QString::fromStdString(saved),
                                  "&2  " + QString::fromStdString(a).replace("&", "&&"),
                                  "&3  " + QString::fromStdString(b)};
    EXPECT_EQ(RecentTexts(), expected);
    EXPECT_TRUE(platform.ScriptUsedUp());
    Exit();

    // The list outlives the run, and its items open their files.
    Start();
    EXPECT_EQ(RecentTexts(), expected);
    window->RecentMenu()->actions()[2]->trigger();
    EXPECT_EQ(Captions(), QStringList{"b.txt"});  // in the empty tab Penwick started with
    EXPECT_EQ(Editor()->text(), QStringLiteral("b\n"));
    EXPECT_TRUE(RecentTexts()[0].endsWith(QString::fromStdString(b)));

    std::filesystem::remove(saved);
    const int tabs = window->TabCount();
    window->RecentMenu()->actions()[1]->trigger();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QString::fromStdString(saved) + " no longer exists.");
    EXPECT_EQ(window->TabCount(), tabs);
    EXPECT_EQ(window->Recent().Files().size(), 2u);
    EXPECT_FALSE(RecentTexts().join("\n").contains(QString::fromStdString(saved)));
}

// A tab without a file that is named where the question on closing asks: the file is as much the user's
// latest as one saved from the menu.
TEST_F(Remember, AFileNamedAtTheSaveQuestionGoesToRecentFiles) {
    struct Place {
        const char* name;
        const char* file;
        std::function<void()> run;
    } places[] = {
        {"the tab's close button", "closed.txt", [this] { ClickClose(1); }},
        {"Exit", "exited.txt", [this] { window->Commands().Run("exit"); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        Start();
        Type("draft");
        const QString path = dir.filePath(QString::fromLatin1(place.file));
        platform.AnswerMsgBox(MsgAnswer::Yes);
        platform.AnswerChoice(0);  // on this computer
        platform.AnswerFileDialog(path);
        place.run();
        EXPECT_EQ(ReadFile(path.toStdString()), "draft");
        EXPECT_TRUE(platform.ScriptUsedUp());
        if (window->isVisible()) Exit();
        window.reset();
        Start();
        ASSERT_FALSE(RecentTexts().isEmpty());
        EXPECT_EQ(RecentTexts()[0], "&1  " + path);
        window.reset();
    }
}

TEST_F(Remember, TheWindowComesBackWithItsSizePlaceAndErrorsPaneWidth) {
    Start();
    window->setGeometry(QRect(40, 30, 700, 500));
    QCoreApplication::processEvents();
    window->Inkwell1()->SetViewFlag(true);
    auto* splitter = window->Inkwell1()->findChild<QSplitter*>();
    const int width = splitter->width();
    splitter->setSizes({width - 230, 230});
    Exit();

    StartAgain();
    EXPECT_EQ(window->geometry(), QRect(40, 30, 700, 500));
    window->Inkwell1()->SetViewFlag(true);
    EXPECT_NEAR(window->Inkwell1()->ErrorsPaneWidth(), 230, 2);
    window->showMaximized();
    QCoreApplication::processEvents();
    Exit();

    StartAgain();
    EXPECT_TRUE(window->isMaximized());
    window->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(700, 500));
    window.reset();

    // A place on a screen no longer attached: the size is kept, the place is not.
    AppSettings(dir.filePath(QStringLiteral("penwick.ini")))
        .Open()
        ->setValue("Window/Geometry", QRect(9000, 7000, 640, 480));
    AppSettings(dir.filePath(QStringLiteral("penwick.ini"))).Open()->setValue("Window/Maximized", false);
    StartAgain();
    EXPECT_EQ(window->size(), QSize(640, 480));
    EXPECT_LT(window->x(), 9000);
}

// The journal brings back a file's unsaved text and the session names the same file: one tab, the
// recovered text, the session's caret; whichever of the two runs first.
TEST_F(Remember, AFileBothTheSessionAndTheJournalNameOpensOnce) {
    environment.journalFolder = dir.filePath(QStringLiteral("journal"));
    const std::string a = WriteFile("a.txt", Lines(5));
    for (const bool sessionFirst : {true, false}) {
        SCOPED_TRACE(sessionFirst ? "session first" : "journal first");
        Start();
        Open(a);
        Editor()->setCursorPosition(3, 2);
        Exit();
        StartAgain();
        Editor()->setCursorPosition(0, 0);
        Type("X");
        window->Journal()->Flush();
        window.reset();  // gone without Exit: the session stays the last clean one

        window = std::make_unique<frmPenwick2>(platform, environment, links);
        window->show();
        if (sessionFirst) window->RestoreLastSession();
        QCoreApplication::processEvents();  // the journal's recovery
        if (!sessionFirst) window->RestoreLastSession();
        ASSERT_EQ(window->TabCount(), 1);
        EXPECT_TRUE(window->Tabs().Document(1).IsChanged());
        EXPECT_EQ(Editor()->text().toStdString(), "X" + Lines(5));
        EXPECT_EQ(Caret(), std::make_pair(3, 2));
        platform.AnswerMsgBox(MsgAnswer::No);
        Exit();
        EXPECT_TRUE(platform.ScriptUsedUp());
    }
}
