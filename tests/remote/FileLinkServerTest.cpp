// A tab's file link against real servers: connecting through its dialog, choosing a file, reading and
// saving it back byte for byte, a fresh link reading with the credentials of this run, and a file that
// someone else changed on the server.
#include "LoopbackServers.h"
#include "ScriptedHostTrust.h"
#include "ScriptedPlatform.h"
#include "ScriptedServerDialogs.h"
#include "components/base/Failure.h"
#include "components/filelink/FileLink.h"
#include "components/text/TextBlock.h"
#include "components/text/TextSizeLimit.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <unistd.h>

using namespace std::string_literals;

namespace {
// Binary mode matters here: the contents hold CRLF, lone CR and NUL bytes that must be compared as
// they lie on disk. A file that cannot be opened gives an empty string, so a missing file and an
// empty one look alike to the caller.
std::string ReadDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncation leaves no tail of a longer earlier version. The stream is a temporary, so it is
// flushed and closed when the statement ends, before the server is asked for the file.
void WriteDisk(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The contents a file must keep through a read and a save.
const std::map<std::string, std::string> kContents = {
    {"utf8.php", "<?php echo 'caf\xC3\xA9';\n"},
    {"bom.html", "\xEF\xBB\xBF<p>\xE2\x82\xAC</p>\r\n"},
    {"cp1252.txt", "caf\xE9 \x80\r\n"},
    {"utf16.txt", "\xFF\xFE"
                  "a\0\r\0\n\0b\0"s},
    {"mixed.txt", "a\r\nb\nc\rd"},
    {"nul.txt", "a\0b\n"s},
    {"empty.txt", ""},
};
}  // namespace

// One server of each protocol, behind the same questions.
class FileLinkOnServer : public ::testing::TestWithParam<Protocol> {
protected:
    // Starts the one server that the test's parameter names and fills `answer` and `serverFolder`
    // to match, so that the tests themselves need not know the protocol. The services come last,
    // since they point at the dialogs and the trust made before.
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && home.isValid());
        trust = std::make_unique<ScriptedHostTrust>(home.filePath("known_hosts").toStdString());
        switch (GetParam()) {
        case Protocol::Ftp:
            ftp = std::make_unique<FtpServer>(Root());
            answer.address = {Protocol::Ftp, ftp->Login().host, ftp->Login().port, ftp->Login().user, "/"};
            answer.credentials.password = ftp->Login().password;
            // The FTP server shows the folder it serves as "/", so index.php on disk is
            // "/index.php" to the link.
            serverFolder = "/";
            break;
        case Protocol::Sftp:
            sftp = std::make_unique<SftpServer>(Root());
            answer.address = {Protocol::Sftp, sftp->Login().host, sftp->Login().port, sftp->Login().user,
                              Root()};
            answer.credentials.privateKeyFile = sftp->PrivateKeyFile();
            answer.credentials.publicKeyFile = sftp->PublicKeyFile();
            // The server's key is on record before the first connection is made. The file lies in
            // `home`, not in `root`, so it never turns up among the served files.
            std::ofstream(trust->KnownHostsFile()) << sftp->KnownHostsLine() << "\n";
            // Over SFTP a file has the same absolute path on the server as on disk. The closing
            // slash is needed because the tests append bare file names.
            serverFolder = Root() + "/";
            break;
        default:
            FAIL();
        }
        services.dialogs = &dialogs;
        services.trust = trust.get();
        // Answers for this test's server alone, compared by key; any other address gets nothing.
        // It reads `answer` when called, not when it is set.
        services.knownCredentials = [this](const ServerAddress& a) -> std::optional<Credentials> {
            if (a.Key() == answer.address.Key()) return answer.credentials;
            return std::nullopt;
        };
    }

    // Symbolic links in the temporary folder's own path are resolved, so the SFTP paths built from
    // it name the real folder.
    std::string Root() const { return QDir(root.path()).canonicalPath().toStdString(); }
    std::string OnDisk(const std::string& name) const { return Root() + "/" + name; }
    std::unique_ptr<FileLink> NewLink() { return std::make_unique<FileLink>(platform, nullptr, services); }
    // The answer has to be queued before the link opens its dialog. The two strings that the link
    // may fill are of no interest here.
    void Connect(FileLink& link) {
        dialogs.AnswerConnection(answer);
        std::string a, b;
        link.Connect(a, b);
        ASSERT_TRUE(link.IsConnected());
    }
    // Only chooses the file; its bytes are fetched by a later ReadFile. `name` is relative to
    // `serverFolder`, and the answer must again be queued first.
    void Open(FileLink& link, const std::string& name) {
        dialogs.AnswerBrowse(serverFolder + name);
        link.ShowOpenDialog("All Files (*.*)|*.*", 1);
        ASSERT_EQ(link.GetFileInfo().FileName(), name);
    }

    // Members are destroyed in reverse order, so the servers declared last stop before the folder
    // they serve is removed. Keep `root` above them.
    QTemporaryDir root, home;
    ScriptedPlatform platform;
    ScriptedServerDialogs dialogs;
    std::unique_ptr<ScriptedHostTrust> trust;
    FileLinkServices services;
    ConnectAnswer answer;
    std::string serverFolder;
    // Just one of the two is set in a test; the other stays null.
    std::unique_ptr<FtpServer> ftp;
    std::unique_ptr<SftpServer> sftp;
};

TEST_P(FileLinkOnServer, ConnectsAndDescribesTheChosenFile) {
    WriteDisk(OnDisk("index.php"), "<?php\n");
    auto link = NewLink();
    Connect(*link);
    Open(*link, "index.php");
    const FileInfo& info = link->GetFileInfo();
    const std::string server = answer.address.Display();
    EXPECT_TRUE(info.IsRemote());
    EXPECT_EQ(info.RemotePath(), server + serverFolder + "index.php");
    EXPECT_EQ(info.FilePath(), info.RemotePath());
    EXPECT_EQ(info.FolderPath(), server + serverFolder);
    EXPECT_EQ(info.ServerFolder(), serverFolder);
    EXPECT_EQ(info.Extension(), ".php");
    // The dialog is to start in the server's folder with its closing slash, although the SFTP
    // address was given as Root() without one.
    EXPECT_EQ(dialogs.browses.at(0).request.folder, serverFolder);
    // An empty string is found at position 0 of any text, so the search makes sense only where a
    // password was set; the SFTP login uses a key pair instead.
    if (!answer.credentials.password.empty()) {
        EXPECT_EQ(info.RemotePath().find(answer.credentials.password), std::string::npos);
    }

    // An empty answer stands for a cancelled dialog. The file chosen before must not linger in the
    // link.
    dialogs.AnswerBrowse("");
    link->ShowOpenDialog("All Files (*.*)|*.*", 1);
    EXPECT_EQ(link->GetFileInfo().FileName(), "");
}

TEST_P(FileLinkOnServer, ReadAndSavedBackEveryByteStays) {
    auto link = NewLink();
    Connect(*link);
    for (const auto& [name, bytes] : kContents) {
        SCOPED_TRACE(name);
        WriteDisk(OnDisk(name), bytes);
        Open(*link, name);
        TextBlock block;
        ASSERT_TRUE(link->ReadFile(link->GetFileInfo(), block));
        // These 23 bytes are longer than any entry of kContents (the longest has 20), so the save
        // must also shorten the file, down to nothing for empty.txt.
        WriteDisk(OnDisk(name), "something else entirely");  // the save must write it all again
        // The stamp check would rightly ask: this test is about bytes, so say yes.
        platform.AnswerMsgBox(MsgAnswer::Yes);
        EXPECT_TRUE(link->SaveText(block.Text(), block));
        EXPECT_EQ(ReadDisk(OnDisk(name)), bytes);
    }
}

TEST_P(FileLinkOnServer, AFreshLinkReadsAFullServerPathWithoutAsking) {
    WriteDisk(OnDisk("error_log"), "[01-Jan-2025 10:00:00 UTC] PHP Warning:  x in /a.php on line 3\n");
    FileInfo info;
    // The path is given as text only, the way it would be displayed, and must be taken apart again
    // into server and file. With no Connect before it, the login can come only from
    // knownCredentials.
    info.SetFullPath(answer.address.Display() + serverFolder + "error_log");
    ASSERT_TRUE(info.IsRemote());
    auto link = NewLink();
    TextBlock block;
    EXPECT_TRUE(link->ReadFile(info, block));
    EXPECT_EQ(block.Text(), ReadDisk(OnDisk("error_log")));
    EXPECT_TRUE(dialogs.connectionsAsked.empty());

    info.SetFullPath(answer.address.Display() + serverFolder + "missing_log");
    EXPECT_FALSE(link->ReadFile(info, block));
    EXPECT_FALSE(link->LastOperationFailed());
}

// Not there (no file, or a symbolic link to nothing) is an ordinary answer: the tab opens empty and its
// first save makes the file. What is there but cannot be read (a folder) is a failure that says why.
TEST_P(FileLinkOnServer, NotThereIsToldApartFromUnreadable) {
    ASSERT_EQ(::symlink("nowhere.php", OnDisk("dangling.php").c_str()), 0);
    QDir(root.path()).mkpath("folder.php");
    auto link = NewLink();
    Connect(*link);
    // One link serves both names and the folder after them, so the failure flag is seen to stay
    // down for the first two and to go up for the third.
    for (const std::string name : {"missing.php", "dangling.php"}) {
        SCOPED_TRACE(name);
        FileInfo info;
        info.SetServerFile(answer.address, serverFolder + name);
        TextBlock block;
        EXPECT_FALSE(link->ReadFile(info, block));
        EXPECT_FALSE(link->LastOperationFailed());
    }
    FileInfo folder;
    folder.SetServerFile(answer.address, serverFolder + "folder.php");
    TextBlock block;
    try {
        link->ReadFile(folder, block);
        ADD_FAILURE() << "a folder was read as a file";
    } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("folder.php"), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(link->LastOperationFailed());
}

TEST_P(FileLinkOnServer, AFileChangedByOthersIsNotOverwrittenWithoutAYes) {
    // This is 12 bytes and the other person's version 26, so the size alone gives the change away,
    // even if both writes fall within the same tick of the file's time.
    WriteDisk(OnDisk("page.html"), "<p>mine</p>\n");
    auto link = NewLink();
    Connect(*link);
    Open(*link, "page.html");
    TextBlock block;
    ASSERT_TRUE(link->ReadFile(link->GetFileInfo(), block));
    // Another person saves a longer version in the meantime.
    WriteDisk(OnDisk("page.html"), "<p>theirs, and longer</p>\n");

    platform.AnswerMsgBox(MsgAnswer::No);
    EXPECT_FALSE(link->SaveText("<p>mine, edited</p>\n", block));
    EXPECT_EQ(ReadDisk(OnDisk("page.html")), "<p>theirs, and longer</p>\n");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_NE(platform.boxes[0].text.indexOf("changed on the server"), -1);
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesNo);

    // The same block is saved again after the No. With the Yes the link must also take note of the
    // state it has just written, or the last save below would ask again.
    platform.AnswerMsgBox(MsgAnswer::Yes);
    EXPECT_TRUE(link->SaveText("<p>mine, edited</p>\n", block));
    EXPECT_EQ(ReadDisk(OnDisk("page.html")), "<p>mine, edited</p>\n");
    // Its own save is no change by others: the next save asks nothing.
    const size_t questions = platform.boxes.size();
    EXPECT_TRUE(link->SaveText("<p>mine, again</p>\n", block));
    EXPECT_EQ(platform.boxes.size(), questions);
}

// No file was chosen, so SaveText has to ask for a place itself. The name with a space in it must
// reach the disk unaltered, and the first dialog must have been asked for as a save.
TEST_P(FileLinkOnServer, ANewFileAsksWhereAndCancelWritesNothing) {
    auto link = NewLink();
    Connect(*link);
    TextBlock block;
    dialogs.AnswerBrowse("");
    EXPECT_FALSE(link->SaveText("new\n", block));
    dialogs.AnswerBrowse(serverFolder + "new page.html");
    EXPECT_TRUE(link->SaveText("new\n", block));
    EXPECT_EQ(ReadDisk(OnDisk("new page.html")), "new\n");
    EXPECT_TRUE(dialogs.browses.at(0).request.save);
}

// A server file past the most a tab holds is refused from its size alone, before any byte comes down.
TEST_P(FileLinkOnServer, AFileLargerThanATabHoldsIsRefusedBeforeItIsDownloaded) {
    // truncate needs an existing file, hence the empty write. The size set next is 2^31, one byte
    // more than the 2,147,483,647 allowed.
    WriteDisk(OnDisk("huge.log"), "");
    ASSERT_EQ(::truncate(OnDisk("huge.log").c_str(), 2147483648), 0);  // sparse: no disk, no time
    auto link = NewLink();
    Connect(*link);
    Open(*link, "huge.log");
    TextBlock block;
    try {
        link->ReadFile(link->GetFileInfo(), block);
        ADD_FAILURE() << "read";
    } catch (const TextTooLarge& refusal) {
        EXPECT_EQ(refusal.Description(), link->GetFileInfo().RemotePath() +
                                             " is 2.0 GB (2,147,483,648 bytes). Penwick opens files of up "
                                             "to 2 GB (2,147,483,647 bytes).");
    }
    EXPECT_EQ(block.Size(), 0u);
    EXPECT_TRUE(link->LastOperationFailed());
}

// The names end up as the last part of each test's name, as in ".../Ftp". A protocol added here
// needs its own case in SetUp, which fails on unknown ones, and its own name, since this picks
// between two.
INSTANTIATE_TEST_SUITE_P(Protocols, FileLinkOnServer, ::testing::Values(Protocol::Ftp, Protocol::Sftp),
                         [](const auto& info) { return info.param == Protocol::Ftp ? "Ftp" : "Sftp"; });
