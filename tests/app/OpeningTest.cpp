// Opening local files into tabs: Open From Network and files dropped on the editor.
#include "MainWindowFixture.h"

#include "components/base/Failure.h"
#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"
#include "components/editor/TextMode.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <Qsci/qsciscintilla.h>

class Opening : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
    }
    QString ShownText() const { return window->Inkwell1()->Editor()->text(); }
};

TEST_F(Opening, OpenFromNetworkOpensTheChosenFileInANewTab) {
    const std::string path = WriteFile("notes.txt", "first\r\nsecond\r\n");
    platform.AnswerFileDialog(QString::fromStdString(path));
    window->Menu("mnuOpenNetwork")->trigger();
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].filter, QStringLiteral("Text Files|*.txt"));
    EXPECT_FALSE(platform.fileDialogs[0].save);
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_EQ(window->CurrentTab(), 2);
    EXPECT_EQ(Captions(), (QStringList{QString(), "notes.txt"}));
    EXPECT_EQ(ShownText(), QStringLiteral("first\r\nsecond\r\n"));
    EXPECT_EQ(window->StatusText(), QString::fromStdString(path));
    EXPECT_EQ(window->Tab(2).Modified, No);
    EXPECT_EQ(platform.pointerChanges.back(), MousePointer::Default);

    platform.AnswerFileDialog("");  // cancelled: nothing happens
    window->Menu("mnuOpenNetwork")->trigger();
    EXPECT_EQ(window->TabCount(), 2);
}

TEST_F(Opening, DroppedFilesOpenInATabEachTheLastCurrent) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(WriteFile("a.php", "<?php echo 1;\n"))),
                  QUrl::fromLocalFile(QString::fromStdString(WriteFile("b.css", "p { }\n"))),
                  QUrl::fromLocalFile(QString::fromStdString(WriteFile("c.grp", "a.php\n")))});
    emit window->Inkwell1()->DataDropped(&data, 0, 0, 0, 0, 0);
    EXPECT_EQ(window->TabCount(), 4);
    EXPECT_EQ(window->CurrentTab(), 4);
    EXPECT_EQ(Captions(), (QStringList{QString(), "a.php", "b.css", "c.grp"}));
    EXPECT_EQ(ShownText(), QStringLiteral("a.php\n"));  // a group file dropped is just a document
    EXPECT_EQ(window->Tab(2).Document->Kind(), ".php");
    EXPECT_EQ(window->Tab(2).Document->Content().TextMode(), ModePhp);

    QMimeData text;
    text.setText("just words");
    emit window->Inkwell1()->DataDropped(&text, 0, 0, 0, 0, 0);
    EXPECT_EQ(window->TabCount(), 4);
}

TEST_F(Opening, AMissingLocalFileOpensEmptyAndUnchanged) {
    platform.AnswerFileDialog(dir.filePath("gone.txt"));
    window->mnuOpenNetwork_Click();
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_EQ(ShownText(), QString());
    EXPECT_EQ(window->Tab(2).Modified, No);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(Opening, AFileThatCannotBeReadIsReportedAndTheTabDoesNotNameIt) {
    const QString folder = dir.filePath("folder.txt");
    ASSERT_TRUE(QDir().mkpath(folder));  // there, but no file to read
    platform.AnswerFileDialog(folder);
    window->mnuOpenNetwork_Click();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.contains(QStringLiteral("Is a directory")));
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Kestrow_Penwick"));
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_EQ(window->Tab(2).File->GetFileInfo().FilePath(), "");  // Ctrl+S cannot write over it
    EXPECT_EQ(ShownText(), QString());
    EXPECT_EQ(platform.pointerChanges.back(), MousePointer::Default);
}

// Cancel in the progress window: the work's progress answers false and what it raises comes back as
// Cancelled, as TransferRunner hands it over.
class CancelledOpening : public Opening {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        platform.runWork = [this](QWidget*, const QString&, const LongWork& work) {
            if (!cancelling) return work([](uint64_t, uint64_t) { return true; });
            try {
                work([](uint64_t, uint64_t) { return false; });
            } catch (const Failure& failure) {
                throw Cancelled(failure.Description());
            }
        };
        Start();
    }
    bool cancelling = false;
};

TEST_F(CancelledOpening, LeavesTheTabsTextAndFileAsTheyWereAndSaysNothing) {
    const std::string before = WriteFile("before.php", "<?php echo 1;\n");
    const std::string chosen = WriteFile("chosen.txt", "the chosen file\n");
    GiveTabFile(1, before);
    cancelling = true;
    FileInfo info;
    info.SetFullPath(chosen);
    window->Tab(1).File->SetFileInfo(info);
    FileInfo old;
    old.SetFullPath(before);
    window->OpenIntoTab(old);
    EXPECT_EQ(ShownText(), QStringLiteral("<?php echo 1;\n"));
    EXPECT_EQ(window->Tab(1).File->GetFileInfo().FullPath(), before);
    EXPECT_EQ(Captions(), QStringList{"before.php"});
    EXPECT_TRUE(platform.boxes.empty());

    // The same open, not cancelled, reads the file.
    cancelling = false;
    window->Tab(1).File->SetFileInfo(info);
    window->OpenIntoTab();
    EXPECT_EQ(ShownText(), QStringLiteral("the chosen file\n"));
}
