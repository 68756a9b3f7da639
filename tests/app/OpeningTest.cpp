// Opening local files into tabs: Open From Network, files dropped on the editor, and a file open already.
#include "MainWindowFixture.h"

#include "components/base/Failure.h"
#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"
#include "components/launch/LaunchTarget.h"
#include "components/model/TextMode.h"
#include "documents/SameFile.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <Qsci/qsciscintilla.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <unistd.h>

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
    window->Commands().Run("open-from-network");
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_TRUE(platform.fileDialogs[0].filter.startsWith(QStringLiteral("Web files|*.php;*.html;")));
    EXPECT_TRUE(platform.fileDialogs[0].fileName.isEmpty());  // a tab without a file: no folder to offer
    EXPECT_FALSE(platform.fileDialogs[0].save);
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_EQ(window->CurrentTab(), 2);
    EXPECT_EQ(Captions(), (QStringList{QString(), "notes.txt"}));
    EXPECT_EQ(ShownText(), QStringLiteral("first\r\nsecond\r\n"));
    EXPECT_EQ(window->StatusText(), QString::fromStdString(path));
    EXPECT_FALSE(window->Tabs().Document(2).IsChanged());
    EXPECT_EQ(platform.pointerChanges.back(), MousePointer::Default);

    platform.AnswerFileDialog("");  // cancelled: nothing happens
    window->Commands().Run("open-from-network");
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_EQ(platform.fileDialogs[1].fileName, dir.path() + u'/');  // where the shown tab's file is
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
    EXPECT_EQ(window->Tabs().Document(2).Text()->Kind(), ".php");
    EXPECT_EQ(window->Tabs().Document(2).Text()->Content().TextMode(), ModePhp);

    QMimeData text;
    text.setText("just words");
    emit window->Inkwell1()->DataDropped(&text, 0, 0, 0, 0, 0);
    EXPECT_EQ(window->TabCount(), 4);
}

TEST_F(Opening, AMissingLocalFileOpensEmptyAndUnchanged) {
    platform.AnswerFileDialog(dir.filePath("gone.txt"));
    window->Commands().Run("open-from-network");
    EXPECT_EQ(window->TabCount(), 2);
    EXPECT_EQ(ShownText(), QString());
    EXPECT_FALSE(window->Tabs().Document(2).IsChanged());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(Opening, AFileThatCannotBeReadIsReportedAndOpensNothing) {
    const QString folder = dir.filePath("folder.txt");
    ASSERT_TRUE(QDir().mkpath(folder));  // there, but no file to read
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "Open From Network");
        platform.boxes.clear();
        if (dropped) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(folder)});
            emit window->Inkwell1()->DataDropped(&data, 0, 0, 0, 0, 0);
        } else {
            platform.AnswerFileDialog(folder);
            window->Commands().Run("open-from-network");
        }
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_TRUE(platform.boxes[0].text.contains(QStringLiteral("Is a directory")));
        EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Kestrow_Penwick"));
        EXPECT_EQ(window->TabCount(), 1);  // no tab left behind
        EXPECT_EQ(window->CurrentTab(), 1);
        EXPECT_EQ(platform.pointerChanges.back(), MousePointer::Default);
    }
}

// Every way of opening a file asks first whether a tab has it open, however its path is spelt; the tab
// is shown with its unsaved text, and no second copy could overwrite the first's saves.
TEST_F(Opening, AFileOpenAlreadyIsShownInItsTabNotOpenedTwice) {
    const std::string path = WriteFile("page.php", "<?php\n");
    const std::string link = dir.filePath("link.php").toStdString();
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    QDir().mkpath(dir.filePath("sub"));
    const std::string roundabout = dir.path().toStdString() + "/sub/..//page.php";
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> ways = {
        {"Open From Network",
         [&](const std::string& p) {
             platform.AnswerFileDialog(QString::fromStdString(p));
             window->Commands().Run("open-from-network");
         }},
        {"dropped",
         [&](const std::string& p) {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(QString::fromStdString(p))});
             emit window->Inkwell1()->DataDropped(&data, 0, 0, 0, 0, 0);
         }},
        {"command line",
         [&](const std::string& p) {
             LaunchTarget target;
             target.localPath = p;
             window->OpenTargets({target});
         }},
    };
    platform.AnswerFileDialog(QString::fromStdString(path));
    window->Commands().Run("open-from-network");
    ASSERT_EQ(window->TabCount(), 2);
    Type("edited ");
    for (const auto& [way, open] : ways)
        for (const std::string& spelling : {path, link, roundabout}) {
            SCOPED_TRACE(way + " " + spelling);
            window->SwitchToTab(1);
            open(spelling);
            EXPECT_EQ(window->TabCount(), 2);
            EXPECT_EQ(window->CurrentTab(), 2);
            EXPECT_EQ(ShownText(), QStringLiteral("edited <?php\n"));
            EXPECT_TRUE(window->Tabs().Document(2).IsChanged());
        }
    EXPECT_TRUE(platform.boxes.empty());
}

// Server files are one file when server (protocol, host, port and user) and path are the same.
TEST(SameFile, ServerFilesByServerAndPathLocalFilesByTheFileOnDisk) {
    const ServerAddress anna{Protocol::Sftp, "example.org", 22, "anna", "/"};
    ServerAddress annaDefaultPort = anna;
    annaDefaultPort.port = 0;
    annaDefaultPort.startFolder = "/htdocs/";
    ServerAddress bert = anna;
    bert.user = "bert";
    ServerAddress otherPort = anna;
    otherPort.port = 2222;
    ServerAddress ftp = anna;
    ftp.protocol = Protocol::Ftp;
    const auto OnServer = [](const ServerAddress& server, const std::string& path) {
        FileInfo info;
        info.SetServerFile(server, path);
        return info;
    };
    const FileInfo index = OnServer(anna, "/htdocs/index.php");
    EXPECT_TRUE(SameFile(index, OnServer(anna, "/htdocs/index.php")));
    EXPECT_TRUE(SameFile(index, OnServer(annaDefaultPort, "/htdocs/index.php")));
    for (const FileInfo& other :
         {OnServer(bert, "/htdocs/index.php"), OnServer(otherPort, "/htdocs/index.php"),
          OnServer(ftp, "/htdocs/index.php"), OnServer(anna, "/htdocs/Index.php"),
          OnServer(anna, "/index.php"), FileInfo()})
        EXPECT_FALSE(SameFile(index, other)) << other.FullPath();
    FileInfo local, missing, missingAgain;
    local.SetFullPath("/htdocs/index.php");
    EXPECT_FALSE(SameFile(index, local));
    missing.SetFullPath("/nowhere/a/../b.txt");  // not there yet: the same clean path
    missingAgain.SetFullPath("/nowhere/b.txt");
    EXPECT_TRUE(SameFile(missing, missingAgain));
    EXPECT_FALSE(SameFile(FileInfo(), FileInfo()));
}

// A file past the most a tab holds (a sparse one: no disk, no time) is refused before a byte of it is
// read, whichever way it comes, with the size and the limit; the tab it was opened into keeps its text
// and its file, and goes on being edited.
TEST_F(Opening, AFileLargerThanATabHoldsIsRefusedAndTheTabKeepsItsText) {
    const std::string before = WriteFile("before.php", "<?php echo 1;\n");
    GiveTabFile(1, before);
    const std::string big = WriteFile("big.log", "");
    ASSERT_EQ(::truncate(big.c_str(), 2147483648), 0);
    const QString refusal = QString::fromStdString(
        big + " is 2.0 GB (2,147,483,648 bytes). Penwick opens files of up to 2 GB (2,147,483,647 bytes).");

    FileInfo info;
    info.SetFullPath(big);
    window->Tabs().Document(1).File()->SetFileInfo(info);
    FileInfo old;
    old.SetFullPath(before);
    window->OpenIntoTab(old);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, refusal);
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Kestrow_Penwick"));
    EXPECT_EQ(ShownText(), QStringLiteral("<?php echo 1;\n"));
    EXPECT_EQ(window->Tabs().Document(1).File()->GetFileInfo().FullPath(), before);
    EXPECT_EQ(Captions(), QStringList{"before.php"});
    EXPECT_FALSE(window->Tabs().Document(1).IsChanged());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(big))});
    emit window->Inkwell1()->DataDropped(&data, 0, 0, 0, 0, 0);
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, refusal);
    // A refused drop leaves no tab behind: the tab that was shown is shown again.
    EXPECT_EQ(window->TabCount(), 1);
    EXPECT_EQ(window->Tabs().Document(window->CurrentTab()).File()->GetFileInfo().FullPath(), before);

    Type("// ");
    EXPECT_EQ(ShownText(), QStringLiteral("// <?php echo 1;\n"));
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
    window->Tabs().Document(1).File()->SetFileInfo(info);
    FileInfo old;
    old.SetFullPath(before);
    window->OpenIntoTab(old);
    EXPECT_EQ(ShownText(), QStringLiteral("<?php echo 1;\n"));
    EXPECT_EQ(window->Tabs().Document(1).File()->GetFileInfo().FullPath(), before);
    EXPECT_EQ(Captions(), QStringList{"before.php"});
    EXPECT_TRUE(platform.boxes.empty());

    // The same open, not cancelled, reads the file.
    cancelling = false;
    window->Tabs().Document(1).File()->SetFileInfo(info);
    window->OpenIntoTab();
    EXPECT_EQ(ShownText(), QStringLiteral("the chosen file\n"));
}

// A large file through the runner the program gives its links (the real one shows the progress window
// and turns Cancel into a progress that answers false): read, then handed to the editor's buffer, both
// off the window's thread; this one scripts Cancel at the nth report of progress.
class OpeningLarge : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // As the program's runner does, work that gives up after Cancel comes back as Cancelled.
        platform.runWork = [this](QWidget*, const QString&, const LongWork& work) {
            bool stopped = false;
            try {
                work([&](uint64_t, uint64_t) { return !(stopped = ++reports == cancelAt); });
            } catch (const Failure& failure) {
                if (stopped) throw Cancelled(failure.Description());
                throw;
            }
        };
        Start();
        std::string text;
        for (int n = 0; text.size() < 3'000'000; ++n)
            text += "<p>line " + std::to_string(n) + (n % 3 ? "</p>\r\n" : "</p>\n");
        big = WriteFile("big.html", text);
        bigText = QString::fromStdString(text);
    }
    QsciScintilla* Editor() const { return window->Inkwell1()->Editor(); }
    QString ShownText() const { return Editor()->text(); }

    int reports = 0;
    int cancelAt = 0;  // never
    std::string big;
    QString bigText;
};

TEST_F(OpeningLarge, ShowsTheWholeFileUnchangedAndEditable) {
    platform.AnswerFileDialog(QString::fromStdString(big));
    window->Commands().Run("open-from-network");
    EXPECT_EQ(ShownText(), bigText);
    EXPECT_FALSE(window->Tabs().Document(2).IsChanged());
    EXPECT_FALSE(Editor()->isUndoAvailable()) << "opening is no edit";
    EXPECT_FALSE(Editor()->isModified());
    Type("x");
    EXPECT_TRUE(window->Tabs().Document(2).IsChanged());
    EXPECT_EQ(window->Tabs().Document(2).Text()->Content().Text(), "x" + bigText.toStdString());
    EXPECT_TRUE(Editor()->isUndoAvailable());
}

// Cancel while reading and while handing the text to the editor (the last report): either way no word
// about it, and the tab keeps the text and the file it had.
TEST_F(OpeningLarge, CancelLeavesTheTabAsItWas) {
    platform.AnswerFileDialog(QString::fromStdString(big));
    window->Commands().Run("open-from-network");  // counts the reports of a whole open
    const int whole = reports;
    ASSERT_GT(whole, 1);
    const std::string small = WriteFile("small.php", "<?php echo 1;\n");
    for (const int at : {1, whole}) {
        GiveTabFile(2, small);
        const EditDocument* document = window->Tabs().Document(2).Text().get();
        reports = 0;
        cancelAt = at;
        FileInfo info;
        info.SetFullPath(big);
        window->Tabs().Document(2).File()->SetFileInfo(info);
        FileInfo before;
        before.SetFullPath(small);
        window->OpenIntoTab(before);
        EXPECT_EQ(reports, at);
        EXPECT_EQ(ShownText(), QStringLiteral("<?php echo 1;\n")) << at;
        EXPECT_EQ(window->Tabs().Document(2).File()->GetFileInfo().FilePath(), small) << at;
        EXPECT_EQ(window->Tabs().Document(2).Text().get(), document) << at;
        EXPECT_FALSE(window->Tabs().Document(2).IsChanged()) << at;
    }
    EXPECT_TRUE(platform.boxes.empty());
}
