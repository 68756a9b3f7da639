// A file link over local files: what FileInfo says of a path, reading, and saving with its failures.
#include "ScriptedPlatform.h"
#include "components/base/Failure.h"
#include "components/filelink/FileLink.h"
#include "components/text/TextBlock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
// Binary mode keeps \r\n and single bytes as they are on disk, so tests can compare exact bytes. A
// file that cannot be opened gives an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

class LocalFileLink : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
    ScriptedPlatform platform;
    FileLink link{platform};
};

TEST(LocalFileInfo, CutsAPathIntoItsParts) {
    struct Case {
        std::string path, name, extension, folder;
    } cases[] = {
        {"/srv/site/index.php", "index.php", ".php", "/srv/site/"},
        {"/srv/site/archive.tar.gz", "archive.tar.gz", ".gz", "/srv/site/"},
        {"/srv/site/README", "README", "", "/srv/site/"},
        {"notes.txt", "notes.txt", ".txt", ""},
    };
    // The folder keeps its closing slash, so folder and name put together give the path again:
    // "/srv/site/" and "README". The extension starts at the last dot of the name, so
    // archive.tar.gz gives ".gz".
    for (const Case& c : cases) {
        FileInfo info;
        info.SetFullPath(c.path);
        EXPECT_FALSE(info.IsRemote());
        EXPECT_EQ(info.FullPath(), c.path);
        EXPECT_EQ(info.FilePath(), c.path);
        EXPECT_EQ(info.FileName(), c.name);
        EXPECT_EQ(info.Extension(), c.extension);
        EXPECT_EQ(info.FolderPath(), c.folder);
        EXPECT_EQ(info.ServerFolder(), c.folder);
    }
    EXPECT_EQ(FileInfo().FileName(), "");
    ScriptedPlatform platform;
    EXPECT_EQ(FileLink(platform).GetFileInfo().FilePath(), "");
}

TEST_F(LocalFileLink, ReadsAFileOrAnswersNo) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the link reads it.
    std::ofstream(PathOf("a.php"), std::ios::binary) << "<?php\r\necho 1;\r\n";
    FileInfo info;
    info.SetFullPath(PathOf("a.php"));
    TextBlock block;
    EXPECT_TRUE(link.ReadFile(info, block));
    EXPECT_EQ(block.Text(), "<?php\r\necho 1;\r\n");

    info.SetFullPath(PathOf("missing.php"));
    EXPECT_FALSE(link.ReadFile(info, block));
    EXPECT_FALSE(link.LastOperationFailed());  // not there is an answer, not a failure
}

TEST_F(LocalFileLink, SavesTheTextInTheFilesOwnEncoding) {
    std::ofstream(PathOf("w.txt"), std::ios::binary) << "caf\xE9\r\n";  // Windows-1252
    FileInfo info;
    info.SetFullPath(PathOf("w.txt"));
    link.SetFileInfo(info);
    TextBlock block;
    // The read has to come first: it is how the save learns the file's encoding. The é then goes
    // in as the UTF-8 bytes C3 A9 and comes out as the single byte E9.
    ASSERT_TRUE(link.ReadFile(info, block));
    EXPECT_TRUE(link.SaveText("caf\xC3\xA9 au lait\r\n", block));
    EXPECT_EQ(Read(PathOf("w.txt")), "caf\xE9 au lait\r\n");
}

TEST_F(LocalFileLink, AFileWithNoNameAsksWhereAndCancelWritesNothing) {
    TextBlock block;
    block.SetText("hello\n");
    // An empty answer is a cancelled dialog. The link then keeps its empty name, which is why the
    // next save asks again.
    platform.AnswerFileDialog("");
    EXPECT_FALSE(link.SaveText("hello\n", block));
    EXPECT_EQ(link.GetFileInfo().FileName(), "");

    platform.AnswerFileDialog(QString::fromStdString(PathOf("new.html")));
    EXPECT_TRUE(link.SaveText("hello\n", block));
    EXPECT_EQ(Read(PathOf("new.html")), "hello\n");
    EXPECT_EQ(link.GetFileInfo().FileName(), "new.html");
    EXPECT_EQ(platform.fileDialogs.size(), 2u);
    EXPECT_TRUE(platform.fileDialogs[0].save);
}

TEST_F(LocalFileLink, AFailedSaveRaisesAndNamesTheFile) {
    FileInfo info;
    info.SetFullPath(PathOf("no-such-folder/page.php"));
    TextBlock block;
    block.SetText("x");
    try {
        link.SaveFile(info, block);
        // Reached when SaveFile returns without throwing; FAIL() then ends the test.
        FAIL() << "a save into a missing folder must fail";
    } catch (const Failure& failure) {
        EXPECT_NE(failure.Description().find("page.php"), std::string::npos) << failure.Description();
    }
    // Unlike the read of a missing file, which answers false and leaves this flag clear, a failed
    // save both throws and sets it.
    EXPECT_TRUE(link.LastOperationFailed());
}
