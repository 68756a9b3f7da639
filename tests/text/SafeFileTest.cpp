/*
 * Saves and reads real files in a temporary folder and looks at what is left on disk: bytes, mode,
 * owner, links and stray temporary files. FileSystemCalls can make the nth system call fail with a
 * chosen error; a test arms it with SetFailAt just before the save and disarms it, or leaves that
 * to TearDown. Write and ReadAll return an empty string on success and the error message
 * otherwise.
 */
#include "components/text/SafeFile.h"
#include "components/text/FileSystemCalls.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SafeFileTest : public testing::Test {
protected:
    // A failure still armed could outlast its test and strike the next one.
    void TearDown() override { FileSystemCalls::SetFailAt(0, 0); }

    // lstat does not follow links, so a link is seen as a link.
    static struct stat StatOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info;
    }

    TempFolder mFolder;
};

}  // namespace

TEST_F(SafeFileTest, KeepsTheMode) {
    for (mode_t mode : {0600, 0755, 0640}) {
        std::string path = mFolder.Path("page.php");
        TempFolder::WriteBytes(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_EQ(SafeFile::Write(path, "new"), "");
        EXPECT_EQ(StatOf(path).st_mode & 07777, mode);
        EXPECT_EQ(TempFolder::ReadBytes(path), "new");
    }
}

TEST_F(SafeFileTest, NewFileFollowsTheUmask) {
    // The umask holds for the whole process, so it is put back before anything is checked. With
    // 027 the usual 0666 of a new file loses group write and all rights of others: 0640.
    mode_t old = ::umask(027);
    std::string error = SafeFile::Write(mFolder.Path("new.css"), "body {}\n");
    ::umask(old);
    EXPECT_EQ(error, "");
    EXPECT_EQ(StatOf(mFolder.Path("new.css")).st_mode & 07777, 0640u);
}

TEST_F(SafeFileTest, KeepsTheOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    std::string path = mFolder.Path("index.php");
    TempFolder::WriteBytes(path, "old");
    // Ids unlike root's own, so a new file that merely belonged to its creator would show.
    ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
    EXPECT_EQ(SafeFile::Write(path, "new"), "");
    EXPECT_EQ(StatOf(path).st_uid, 4321u);
    EXPECT_EQ(StatOf(path).st_gid, 8765u);
}

// The link stays a link and the file it names gets the bytes, also when that file does not exist yet.
TEST_F(SafeFileTest, WritesThroughSymbolicLinks) {
    for (bool targetExists : {true, false}) {
        std::string link = mFolder.Path("link.php");
        std::string target = mFolder.Path("real.php");
        ::unlink(target.c_str());
        if (targetExists) TempFolder::WriteBytes(target, "old");
        ::unlink(link.c_str());
        // The target is relative, so it has to be resolved against the link's folder, not the
        // working directory of the test.
        ASSERT_EQ(::symlink("real.php", link.c_str()), 0);

        EXPECT_EQ(SafeFile::Write(link, "new"), "") << targetExists;
        EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode)) << targetExists;
        EXPECT_EQ(TempFolder::ReadBytes(target), "new") << targetExists;
    }
}

// Every system call on the way fails once, in turn. Until the new file has been renamed into place a
// failure must cost nothing: the old file as it was, no temporary file, and a message naming the file.
// After the rename (syncing the folder) a failure cannot undo the save, so it counts as saved.
// Each call fails in turn, with a disk error and with a full disk.
TEST_F(SafeFileTest, FailureAtAnyCallKeepsTheOldFile) {
    for (int errorNumber : {EIO, ENOSPC}) {
        SCOPED_TRACE(std::strerror(errorNumber));
        std::string path = mFolder.Path("page.php");
        std::string old = "<?php echo 'old';\n";
        TempFolder::WriteBytes(path, old);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        std::vector<bool> failed;
        // There is no fixed end: the loop stops at the first number past the calls a save makes,
        // where nothing fails and the save goes through.
        for (int call = 1;; ++call) {
            FileSystemCalls::SetFailAt(call, errorNumber);
            std::string error = SafeFile::Write(path, "<?php echo 'new';\n");
            // Fewer calls than the chosen number mean the failure never struck, for example 9
            // calls when call is 10.
            bool reached = FileSystemCalls::Calls() >= call;
            FileSystemCalls::SetFailAt(0, 0);
            if (!reached) {
                EXPECT_EQ(error, "");
                break;
            }
            // One entry per failed call: true if the save reported the failure, false if it
            // counted as saved.
            failed.push_back(!error.empty());
            if (!error.empty()) {
                EXPECT_EQ(error, "Cannot save '" + path + "': " + std::strerror(errorNumber))
                    << "call " << call;
                EXPECT_EQ(TempFolder::ReadBytes(path), old) << "call " << call;
                EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u) << "call " << call;
            } else {
                EXPECT_EQ(TempFolder::ReadBytes(path), "<?php echo 'new';\n") << "call " << call;
                TempFolder::WriteBytes(path, old);
            }
            EXPECT_EQ(mFolder.Names(), std::vector<std::string>{"page.php"}) << "call " << call;
        }
        // open, write, fchown, fchmod, fsync, close and rename all come before the file is replaced.
        ASSERT_GE(failed.size(), 7u);
        // All reported failures must come before all silent ones: with seven calls up to the
        // rename and one after it, the list is seven times true, then false.
        EXPECT_TRUE(std::is_partitioned(failed.begin(), failed.end(), [](bool f) { return f; }));
        EXPECT_GE(std::count(failed.begin(), failed.end(), true), 7);
        TempFolder::WriteBytes(path, old);
    }
}

TEST_F(SafeFileTest, InterruptedWriteIsRetried) {
    std::string path = mFolder.Path("page.php");
    FileSystemCalls::SetFailAt(2, EINTR);  // the first write, after opening the temporary file
    EXPECT_EQ(SafeFile::Write(path, "new"), "");
    EXPECT_EQ(TempFolder::ReadBytes(path), "new");
}

TEST_F(SafeFileTest, PlacesThatCannotBeWrittenAreReported) {
    std::string missing = mFolder.Path("no-such-folder/page.php");
    EXPECT_EQ(SafeFile::Write(missing, "x"), "Cannot save '" + missing + "': No such file or directory");

    std::string folder = mFolder.Path("sub");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_EQ(SafeFile::Write(folder, "x"), "Cannot save '" + folder + "': Is a directory");
    // Refusing is not enough: the folder itself must still be there, not replaced by a file.
    EXPECT_TRUE(S_ISDIR(StatOf(folder).st_mode));

    if (::geteuid() == 0) return;  // root writes into read-only folders
    // Without write permission no temporary file can be created beside the target. The folder
    // stays empty, so TempFolder can still remove it.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    std::string locked = folder + "/page.php";
    EXPECT_EQ(SafeFile::Write(locked, "x"), "Cannot save '" + locked + "': Permission denied");
}

TEST_F(SafeFileTest, ReadAllReportsWhatItCannotRead) {
    // Starts filled, to show that a failed read leaves no earlier bytes behind.
    std::string bytes = "stale";
    std::string missing = mFolder.Path("missing.txt");
    EXPECT_EQ(SafeFile::ReadAll(missing, bytes), "Cannot read '" + missing + "': No such file or directory");
    EXPECT_EQ(bytes, "");
    // Path("") names the folder itself, which cannot be read as a file.
    EXPECT_NE(SafeFile::ReadAll(mFolder.Path(""), bytes), "");

    std::string big(3 << 20, 'z');
    TempFolder::WriteBytes(mFolder.Path("big.txt"), big);
    EXPECT_EQ(SafeFile::ReadAll(mFolder.Path("big.txt"), bytes), "");
    EXPECT_EQ(bytes, big);
}

TEST_F(SafeFileTest, PiecesAreWrittenInOrderAndAStopChangesNothing) {
    std::string path = mFolder.Path("page.php");
    const std::string head(20 << 20, 'a'), tail(13 << 20, 'b');  // more than one step each way
    std::vector<std::pair<uint64_t, uint64_t>> heard;
    auto listen = [&](uint64_t done, uint64_t total) {
        heard.emplace_back(done, total);
        return true;
    };
    EXPECT_EQ(SafeFile::Write(path, {"", head, tail}, listen), "");
    EXPECT_EQ(TempFolder::ReadBytes(path), head + tail);
    ASSERT_GE(heard.size(), 3u);
    // The last report covers the whole size, 33 MiB of 33 MiB, with the empty first piece adding
    // nothing.
    EXPECT_EQ(heard.back(),
              std::make_pair(uint64_t(head.size() + tail.size()), uint64_t(head.size() + tail.size())));

    // Agrees to the first report (1 < 2) and refuses the second, so the stop comes after the work
    // has begun.
    auto stopSecond = [calls = 0](uint64_t, uint64_t) mutable { return ++calls < 2; };
    TempFolder::WriteBytes(path, "old");
    EXPECT_EQ(SafeFile::Write(path, {head, tail}, stopSecond),
              "Cannot save '" + path + "': Operation canceled");
    EXPECT_EQ(TempFolder::ReadBytes(path), "old");
    EXPECT_EQ(mFolder.Names(), std::vector<std::string>{"page.php"});

    TempFolder::WriteBytes(path, head + tail);
    std::string bytes;
    // A stopped read hands back no bytes rather than the first part.
    EXPECT_NE(SafeFile::ReadAll(path, bytes, stopSecond), "");
    EXPECT_EQ(bytes, "");
}
