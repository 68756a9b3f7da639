// RemoteSession against real servers, once for each protocol: bytes come back exactly as they went, awkward
// names work, permissions survive a save, one login serves a whole session, and a save never shows anyone
// half a file, not even when the server goes away in the middle of it.
#include "RemoteSessionTest.h"

#include "Subprocess.h"
#include "components/base/Failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <utime.h>

namespace {

// The label names the case in a failure message, and the bytes are a std::string because several
// cases hold NUL bytes, which a C string would end at.
struct Content {
    const char* what;
    std::string bytes;
};

// The counter is an int because a byte-sized one would wrap before it reached 256 and the loop
// would never end.
std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// Every way line breaks and encodings go wrong when a transfer runs in text mode or a buffer is cut short.
const std::vector<Content>& Contents() {
    // The two cases with NUL bytes give their length outright, 12 and 13, because a std::string
    // made from the bare literal would stop at the first NUL: "before\0after\n" would shrink to
    // "before". Change the length together with the text. The static is built on the first call
    // and shared by later ones.
    static const std::vector<Content> contents = {
        {"CRLF", "<?php\r\necho 'a';\r\n?>\r\n"},
        {"LF", "<?php\necho 'a';\n?>\n"},
        {"CR", "line one\rline two\r"},
        {"mixed", "a\r\nb\nc\rd\r\n"},
        {"UTF-16LE with BOM", std::string("\xff\xfe<\0p\0>\0\r\0\n\0", 12)},
        {"NUL byte", std::string("before\0after\n", 13)},
        {"empty", ""},
        {"no final newline", "</html>"},
        {"every byte value", AllByteValues()},
    };
    return contents;
}

// Byte i is seed + (i * 7) % 251, cut to a char. With seed 'a' (97) the bytes run 97, 104, 111 and
// so on, and byte 36 is 98, since 252 % 251 is 1. The pattern repeats only every 251 bytes, which
// fits no power-of-two buffer size, so a block lost, doubled or moved shows up. Two different
// seeds differ at every position.
std::string Pattern(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 % 251);
    return bytes;
}

// Passes only if the operation raises a Failure whose description contains part. Any other
// exception is not caught here and reaches GoogleTest as an error of the whole test. A missing or
// different Failure is recorded without ending the test, so the checks after it still run.
void ExpectFailure(const std::function<void()>& operation, const std::string& part) {
    try {
        operation();
        ADD_FAILURE() << "no Failure; expected one holding \"" << part << "\"";
    } catch (const Failure& failure) {
        EXPECT_NE(failure.Description().find(part), std::string::npos) << failure.Description();
    }
}

// The mask drops the file type and keeps the mode bits: 0100640 becomes 0640. The struct starts
// zeroed, so a path that cannot be read gives 0 rather than a stray value.
int PermissionsOnDisk(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::vector<std::string> Names(const std::vector<RemoteEntry>& entries) {
    std::vector<std::string> names;
    for (const RemoteEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Cuts the established connections of the server's port from outside, as a restarted router or server
// would, while the server goes on listening. False where the system does not allow it (ss -K needs the
// kernel's socket-destroy support).
bool DropConnections(int port) {
    const std::string local = ":" + std::to_string(port);
    // The filter takes the sockets whose own port is the server's, which is the server's end of
    // each connection. For FTP and FTPS that is the control connection, as data travels on other
    // ports.
    SubprocessResult result =
        Subprocess::Run({"/usr/bin/ss", "-K", "-t", "state", "established", "( sport = " + local + " )"});
    // A zero exit code alone does not prove a cut: ss -K lists the sockets it closed and passes
    // silently over those it could not close. So the port must appear in the output too, and the
    // space after it keeps ":2100" from matching ":21000".
    return result.exitCode == 0 && result.output.find(local + " ") != std::string::npos;
}

// GoogleTest builds this anew for each test and protocol, so every run has its own server, empty
// folder and login count, and no test sees the files of another.
class RemoteSessionTest : public testing::TestWithParam<Protocol> {
protected:
    std::string Path(const std::string& name) const { return site.ServerPath(name); }

    // The site must stay declared before the session: the session is made from it and refers to
    // its trust object, and members are destroyed in reverse order, so the session goes while both
    // still exist.
    LoopbackSite site{GetParam()};
    std::unique_ptr<RemoteSession> session = site.NewSession();
};

TEST_P(RemoteSessionTest, BytesArriveAndComeBackUnchanged) {
    int fresh = 0;
    for (const Content& content : Contents()) {
        SCOPED_TRACE(content.what);
        // The old file is written again for each content, so every save replaces something. Where
        // the new bytes are fewer, a save that failed to cut the file would leave the old tail
        // behind.
        site.WriteLocal("page.php", "the old version, longer than some of the new ones\r\n");
        session->Upload(Path("page.php"), content.bytes);
        EXPECT_EQ(site.ReadLocal("page.php"), content.bytes);
        EXPECT_EQ(session->Download(Path("page.php")), content.bytes);

        // A name not used before covers the other case, in which there is no file to replace.
        std::string name = "new-" + std::to_string(++fresh) + ".php";
        session->Upload(Path(name), content.bytes);
        EXPECT_EQ(site.ReadLocal(name), content.bytes);
        EXPECT_EQ(session->Download(Path(name)), content.bytes);
    }
    // No temporary file is left beside them.
    std::vector<std::string> expected = {"page.php"};
    for (int i = 1; i <= fresh; ++i)
        expected.push_back("new-" + std::to_string(i) + ".php");
    // The lists are compared position by position, and "page.php", put in first, belongs after the
    // "new-" names.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(site.LocalNames(), expected);
}

TEST_P(RemoteSessionTest, AwkwardNamesWorkEverywhere) {
    // The folder's own name has a space, a # and a non-ASCII letter, so the parent part of each
    // path is tested as well as the last one.
    const std::string folder = "dir #2 ü";
    std::filesystem::create_directory(site.LocalPath(folder));
    // These names hold characters with a meaning elsewhere: # ? % + & = in URLs, [ ] * in
    // wildcards, quotes and backslashes in quoted text. Each must reach the server as a plain part
    // of the name.
    const std::vector<std::string> names = {"with space.php", "hash#1.php",           "100%.php",
                                            "question?.php",  "café ü.php",           "a+b=c&d.php",
                                            "[x]*.php",       "say \"hi\" 'now'.php", "back\\slash.php"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string path = Path(folder + "/" + name), bytes = "<?php // " + name + "\r\n";
        session->Upload(path, bytes);
        EXPECT_EQ(site.ReadLocal(folder + "/" + name), bytes);
        EXPECT_EQ(session->Download(path), bytes);
        RemoteStat stat = session->Stat(path);
        EXPECT_TRUE(stat.exists);
        EXPECT_EQ(stat.size, bytes.size());
    }
    std::vector<std::string> listed = Names(session->List(Path(folder)));
    // The sets compare the names without regard to order, but would hide one listed twice; the
    // size check after them catches that.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(listed.size(), names.size());
    std::vector<RemoteEntry> top = session->List(Path(""));
    // This must be an ASSERT, since the lines below read top[0], which an empty listing does not
    // have.
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, folder);
    EXPECT_TRUE(top[0].isFolder);

    session->Delete(Path(folder + "/" + names[0]));
    EXPECT_FALSE(std::filesystem::exists(site.LocalPath(folder + "/" + names[0])));
}

// FTP commands are lines of text, so a name sent as it is with a break in it would end one command
// and begin another: "a\nDELE a" would delete the file "a". That file is therefore the witness,
// and must remain alone and unchanged after all five operations have been refused.
TEST_P(RemoteSessionTest, NamesWithLineBreaksAreRefused) {
    site.WriteLocal("a", "kept");
    for (const char* name : {"a\nDELE a", "a\rDELE a", "a\r\n"}) {
        std::string path = Path(name);
        ExpectFailure([&] { session->Upload(path, "x"); }, "line break");
        ExpectFailure([&] { session->Download(path); }, "line break");
        ExpectFailure([&] { session->Stat(path); }, "line break");
        ExpectFailure([&] { session->Delete(path); }, "line break");
        ExpectFailure([&] { session->List(path); }, "line break");
    }
    EXPECT_EQ(site.LocalNames(), std::vector<std::string>{"a"});
    EXPECT_EQ(site.ReadLocal("a"), "kept");
}

TEST_P(RemoteSessionTest, ListShowsFoldersFirstThenFilesByName) {
    for (const char* folder : {"zeta dir", "Alpha#dir", "empty"})
        std::filesystem::create_directory(site.LocalPath(folder));
    site.WriteLocal("b.txt", "abc");
    site.WriteLocal("A.txt", "");
    site.WriteLocal(".htaccess", "Deny from all\n");
    site.WriteLocal("ü file.txt", "ü");
    site.WriteLocal("Alpha#dir/inner.php", "x");

    std::vector<RemoteEntry> entries = session->List(Path(""));
    // Within each group case is ignored, so "Alpha#dir" comes before "empty". The dot of
    // ".htaccess" sorts before the letters, and "ü", whose UTF-8 bytes lie above ASCII, comes
    // last.
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"Alpha#dir", "empty", "zeta dir", ".htaccess",
                                                        "A.txt", "b.txt", "ü file.txt"}));
    for (const RemoteEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.isFolder,
                  entry.name == "Alpha#dir" || entry.name == "empty" || entry.name == "zeta dir");
        // A date that could not be read would be -1, as the listing tests show.
        EXPECT_GT(entry.modified, 0);
    }
    // Index 5 is "b.txt": three folders, then ".htaccess" at 3 and "A.txt" at 4. Its size is that
    // of "abc". Adding a file or folder above moves this index.
    EXPECT_EQ(entries[5].size, 3u);
    EXPECT_EQ(Names(session->List(Path("Alpha#dir"))), std::vector<std::string>{"inner.php"});
    // A folder's path means the same with and without a slash at its end.
    EXPECT_EQ(Names(session->List(Path("Alpha#dir/"))), std::vector<std::string>{"inner.php"});
    // An empty folder gives an empty list, while a missing one raises a Failure, so a caller can
    // tell the two apart.
    EXPECT_TRUE(session->List(Path("empty")).empty());
    ExpectFailure([&] { session->List(Path("missing")); }, "Cannot list " + site.Address().Display());
}

TEST_P(RemoteSessionTest, SavingKeepsTheFilePermissions) {
    // None of these is 0644, the mode WriteLocal gives by default, so a save that created the new
    // file with usual permissions would be noticed. The trace prints them in decimal: 0600 appears
    // as 384, 0755 as 493 and 0640 as 416.
    for (int permissions : {0600, 0755, 0640}) {
        SCOPED_TRACE(permissions);
        site.WriteLocal("script.php", "old", permissions);
        std::vector<std::string> notes;
        session->Upload(Path("script.php"), "new", {}, &notes);
        EXPECT_EQ(site.ReadLocal("script.php"), "new");
        EXPECT_EQ(PermissionsOnDisk(site.LocalPath("script.php")), permissions);
    }
}

TEST_P(RemoteSessionTest, StatTellsSizeTimeAndPermissions) {
    site.WriteLocal("page.html", "12345", 0640);
    // This time falls 20 seconds past a full minute, so one taken from a listing that shows only
    // hours and minutes would come out as 1699999980 and fail.
    utimbuf times{1700000000, 1700000000};
    ::utime(site.LocalPath("page.html").c_str(), &times);
    RemoteStat stat = session->Stat(Path("page.html"));
    EXPECT_TRUE(stat.exists);
    EXPECT_EQ(stat.size, 5u);
    EXPECT_EQ(stat.modified, 1700000000);
    EXPECT_EQ(stat.permissions, 0640);
}

// Reading and asking about a missing file are ordinary answers, nullopt and exists == false,
// whereas deleting it, or saving into a folder that does not exist, raises a Failure. An empty
// file differs from a missing one: it downloads as an empty string. None of these outcomes may
// cost the connection.
TEST_P(RemoteSessionTest, AMissingFileIsToldApart) {
    EXPECT_EQ(session->Download(Path("missing.php")), std::nullopt);
    EXPECT_FALSE(session->Stat(Path("missing.php")).exists);
    ExpectFailure([&] { session->Delete(Path("missing.php")); }, "Cannot delete " + site.Address().Display());
    ExpectFailure([&] { session->Upload(Path("no folder/a.php"), "x"); }, "Cannot save");
    EXPECT_TRUE(session->IsConnected());
}

TEST_P(RemoteSessionTest, SavingOverAFolderIsRefused) {
    std::filesystem::create_directory(site.LocalPath("folder.php"));
    site.WriteLocal("folder.php/inner.php", "inner");
    ExpectFailure([&] { session->Upload(Path("folder.php"), "x"); },
                  "Cannot save " + site.Address().Display());
    EXPECT_TRUE(std::filesystem::is_directory(site.LocalPath("folder.php")));
    EXPECT_EQ(site.ReadLocal("folder.php/inner.php"), "inner");
    // The folder being the only name also shows that the refused save left no temporary file
    // beside it.
    EXPECT_EQ(site.LocalNames(), std::vector<std::string>{"folder.php"});
}

TEST_P(RemoteSessionTest, OneLoginServesManyOperations) {
    session->Connect();
    EXPECT_TRUE(session->IsConnected());
    for (int round = 0; round < 5; ++round) {
        std::string name = "f" + std::to_string(round) + ".txt";
        session->Upload(Path(name), "round " + std::to_string(round));
        EXPECT_EQ(session->Download(Path(name)), "round " + std::to_string(round));
        EXPECT_TRUE(session->Stat(Path(name)).exists);
        // Each round adds one file, so the listing grows to round + 1 entries.
        EXPECT_EQ(session->List(Path("")).size(), static_cast<size_t>(round + 1));
        // A failed lookup belongs in every round, because an error reply must not make the session
        // log in again.
        EXPECT_EQ(session->Download(Path("missing")), std::nullopt);
    }
    session->Delete(Path("f0.txt"));
    // The server's count and the session's own are checked separately: the first shows what really
    // happened, the second that Logins() reports it.
    EXPECT_EQ(site.LoginCount(), 1);
    EXPECT_EQ(session->Logins(), 1);
    EXPECT_TRUE(session->IsConnected());
}

TEST_P(RemoteSessionTest, AWrongPasswordFailsNamingTheServer) {
    Credentials wrong = site.CredentialsWith("not-the-password-4711");
    wrong.privateKeyFile.clear();  // SFTP: the server takes keys only
    wrong.publicKeyFile.clear();
    // Built by hand rather than with NewSession(), which always uses the right password.
    RemoteSession refused(site.Address(), wrong, site.Trust());
    // With the certificate trusted, the FTPS handshake succeeds and it is the login that fails,
    // not the trust check before it.
    if (GetParam() == Protocol::Ftps) refused.SetCaFile(site.Ftps().CertificateFile());
    try {
        refused.Connect();
        FAIL() << "connected with a wrong password";
    } catch (const Failure& failure) {
        EXPECT_NE(failure.Description().find(site.Address().Display()), std::string::npos)
            << failure.Description();
        // The description may be shown to a user, so it must not contain the password that was
        // tried.
        EXPECT_EQ(failure.Description().find("not-the-password-4711"), std::string::npos)
            << failure.Description();
    }
    EXPECT_FALSE(refused.IsConnected());
    EXPECT_EQ(refused.Logins(), 0);
}

TEST_P(RemoteSessionTest, AfterTheServerStopsOperationsFailAndTheSessionIsNotConnected) {
    session->Connect();
    site.Stop();
    // The session has to notice the lost server by itself, before any operation has run into it.
    EXPECT_FALSE(session->IsConnected());
    ExpectFailure([&] { session->Download(Path("a.php")); },
                  "Cannot read " + site.Address().Display() + Path("a.php"));
    EXPECT_FALSE(session->IsConnected());
    // Still 1, because only logins that succeed are counted.
    EXPECT_EQ(session->Logins(), 1);
}

// Each drop costs one new login, made without a word, and Logins() counts exactly the ones the server saw.
TEST_P(RemoteSessionTest, ADroppedConnectionIsMadeAgainQuietly) {
    // The two contents differ in length by one byte as well as in their seed, so the old file
    // cannot pass for the new one.
    const std::string big = Pattern(8 * 1024 * 1024, 'd'), other = Pattern(8 * 1024 * 1024 + 1, 'e');
    site.WriteLocal("big.bin", big);
    session->Connect();
    bool dropped = false;
    auto dropAtAThird = [&](uint64_t done, uint64_t total) {
        // Written as a product to stay in whole numbers: it is true once more than 30% is done,
        // for 8 MiB after about 2.5 million bytes. Without the check on total, an unknown size
        // given as 0 would count as past that point at once. A cut that fails leaves dropped false
        // and is tried again at the next call; after one that works, the repeated transfer runs
        // undisturbed.
        if (!dropped && total > 0 && done * 10 > total * 3) dropped = DropConnections(site.Login().port);
        return true;
    };
    EXPECT_EQ(session->Download(Path("big.bin"), dropAtAThird), big);
    if (!dropped) GTEST_SKIP() << "this system does not let ss -K cut connections";
    EXPECT_EQ(session->Logins(), site.LoginCount());

    session->Connect();
    // Cleared so that the same function cuts once more, this time during the upload.
    dropped = false;
    session->Upload(Path("big.bin"), other, dropAtAThird);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(site.ReadLocal("big.bin"), other);
    EXPECT_EQ(site.LocalNames(), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(session->Logins(), site.LoginCount());

    // Between operations too.
    session->Connect();
    // Taken before the cut, so that the single new login made by the download below can be counted
    // exactly.
    int before = site.LoginCount();
    ASSERT_TRUE(DropConnections(site.Login().port));
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(session->Download(Path("big.bin")), other);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(site.LoginCount(), before + 1);
    EXPECT_EQ(session->Logins(), site.LoginCount());
}

TEST_P(RemoteSessionTest, ProgressIsToldAndCancelLeavesTheFileAlone) {
    const std::string big = Pattern(3 * 1024 * 1024, 'a');
    site.WriteLocal("big.bin", big);
    uint64_t lastDone = 0, lastTotal = 0;
    EXPECT_EQ(session->Download(Path("big.bin"),
                                [&](uint64_t done, uint64_t total) {
                                    lastDone = done;
                                    lastTotal = total;
                                    return true;
                                }),
              big);
    EXPECT_EQ(lastDone, big.size());
    EXPECT_EQ(lastTotal, big.size());

    // Returning false cancels. Calls made before any byte has moved are let through, so the
    // transfer is stopped after it has really begun.
    auto cancel = [](uint64_t done, uint64_t) { return done == 0; };
    ExpectFailure([&] { session->Download(Path("big.bin"), cancel); }, "Cancelled");
    // The new content differs from the old in both size and seed, so even a partial write would
    // show in the final comparison of big.bin.
    ExpectFailure([&] { session->Upload(Path("big.bin"), Pattern(4 * 1024 * 1024, 'b'), cancel); },
                  "Cancelled");
    // What the progress function raises comes out unchanged, and the file stays alone all the same.
    auto raise = [](uint64_t done, uint64_t) -> bool {
        if (done > 0) throw std::runtime_error("the window went away");
        return true;
    };
    EXPECT_THROW(session->Download(Path("big.bin"), raise), std::runtime_error);
    EXPECT_THROW(session->Upload(Path("big.bin"), Pattern(4 * 1024 * 1024, 'c'), raise), std::runtime_error);
    EXPECT_EQ(site.ReadLocal("big.bin"), big);
    EXPECT_EQ(site.LocalNames(), std::vector<std::string>{"big.bin"});
}

// Whoever loads the page while it is being saved gets the old file or the new one, whole.
TEST_P(RemoteSessionTest, ReadersSeeTheOldOrTheNewFileNeverPartOfOne) {
    // The lengths differ by 4096 bytes, 20971520 against 20975616, so a size alone tells the
    // reader which version it saw, and any other size means part of a file.
    const std::string first = Pattern(20 * 1024 * 1024, 'a'), second = Pattern(20 * 1024 * 1024 + 4096, 'b');
    site.WriteLocal("big.bin", first);
    // The reader has a session of its own, so its questions reach the server while the other
    // session is busy saving.
    std::unique_ptr<RemoteSession> reader = site.NewSession();
    std::atomic<bool> saving{true};
    std::multiset<uint64_t> seen;
    int missing = 0;
    // Only saving is shared while both threads run, hence the atomic. The counts are written by
    // this thread alone and read after join(), so they need no lock.
    std::thread polling([&] {
        while (saving) {
            RemoteStat stat = reader->Stat(Path("big.bin"));
            if (stat.exists)
                seen.insert(stat.size);
            else
                ++missing;
        }
    });
    // Rounds 0 and 2 save second, rounds 1 and 3 save first, so the file must end as first. An odd
    // number of rounds would turn the check below around.
    for (int round = 0; round < 4; ++round)
        session->Upload(Path("big.bin"), round % 2 ? first : second);
    saving = false;
    polling.join();

    EXPECT_EQ(site.ReadLocal("big.bin"), first);
    // Without this, a reader that never got an answer would let the loop below pass with nothing
    // checked.
    EXPECT_FALSE(seen.empty());
    for (uint64_t size : seen)
        EXPECT_TRUE(size == first.size() || size == second.size()) << size;
    // Every server replaces it in one step (OpenSSH's SFTP through its posix-rename extension): it is
    // never missing.
    EXPECT_EQ(missing, 0);
}

TEST_P(RemoteSessionTest, AServerGoneInTheMiddleOfASaveLeavesTheOldFile) {
    const std::string old = "<?php // the version the site runs\r\n";
    site.WriteLocal("index.php", old);
    session->Connect();
    bool stopped = false;
    auto stopAtAThird = [&](uint64_t done, uint64_t total) {
        if (!stopped && total > 0 && done * 10 > total * 3) {
            // Joining at once holds the transfer inside the progress call until the server has
            // stopped, so no more of the file can arrive in the meantime. The server is not
            // started again, so the save cannot be completed by a new login.
            std::thread([&] { site.Stop(); }).join();
            stopped = true;
        }
        return true;
    };
    ExpectFailure([&] { session->Upload(Path("index.php"), Pattern(20 * 1024 * 1024, 'n'), stopAtAThird); },
                  "Cannot save " + site.Address().Display() + Path("index.php"));
    // Shows that the Failure came after the stop in mid-transfer and not from an earlier error.
    EXPECT_TRUE(stopped);
    EXPECT_EQ(site.ReadLocal("index.php"), old);
    EXPECT_FALSE(session->IsConnected());
}

// A log read on from where the last read ended: only the bytes after the offset travel, a piece at a time,
// and the one who takes them may stop the transfer.
TEST_P(RemoteSessionTest, DownloadFromAnOffsetBringsOnlyTheBytesAfterIt) {
    std::string got;
    int pieces = 0;
    const auto take = [&](std::string_view piece) {
        got.append(piece);
        ++pieces;
        return true;
    };
    const std::string first = "[a] first entry\n", second = "[b] second entry\n";
    site.WriteLocal("error_log", first + second);
    // The first entry is 16 bytes long, so reading from offset 16 must give the second one and
    // nothing before it.
    EXPECT_TRUE(session->DownloadFrom(Path("error_log"), first.size(), take));
    EXPECT_EQ(got, second);
    got.clear();
    // An offset equal to the file's length is no error: a log that has not grown gives true and no
    // bytes. Only the missing file below gives false.
    EXPECT_TRUE(session->DownloadFrom(Path("error_log"), (first + second).size(), take));
    EXPECT_EQ(got, "");
    EXPECT_FALSE(session->DownloadFrom(Path("no_log"), 0, take));

    const std::string big(6 << 20, 'x');
    site.WriteLocal("error_log", big);
    pieces = 0;
    // The function returns true for the first piece and false for the second, so it must be called
    // exactly twice. Stopping this way still counts as success, unlike a cancelled Download(),
    // which raises a Failure.
    EXPECT_TRUE(session->DownloadFrom(Path("error_log"), 1000, [&](std::string_view piece) {
        got.append(piece);
        return ++pieces < 2;
    }));
    EXPECT_EQ(pieces, 2);
    // 6 MiB less the 1000 skipped bytes is 6290456; having fewer shows that the transfer really
    // ended early.
    EXPECT_LT(got.size(), big.size() - 1000);
    EXPECT_EQ(session->Download(Path("error_log")), big);  // the session goes on after the stop
}

// Runs every TEST_P above once for each protocol. The function supplies the last part of the
// test's name, which GoogleTest requires to be unique and made of letters, digits and underscores,
// so a new protocol needs such a name too.
INSTANTIATE_TEST_SUITE_P(Protocols, RemoteSessionTest,
                         testing::Values(Protocol::Ftp, Protocol::Ftps, Protocol::Sftp),
                         [](const testing::TestParamInfo<Protocol>& info) {
                             return ProtocolName(info.param);
                         });

// A server that speaks nothing older than TLS 1.3. The save goes through a slow server: each data
// connection then brings session tickets that the upload never reads, and the whole file must still arrive.
TEST(FtpsTls13Test, AServerOfTls13AloneListsOpensAndSaves) {
    FtpRules rules;
    rules.tlsProtocols = "TLSv1.3";
    // At 512 KiB a second the 1536 KiB page below takes about three seconds to save.
    rules.throttle.uploadBytesPerSecond = 512 * 1024;
    LoopbackSite site(Protocol::Ftps, rules);
    site.WriteLocal("index.php", "<?php echo 1;");
    auto session = site.NewSession();
    const std::vector<RemoteEntry> entries = session->List("/");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "index.php");
    EXPECT_EQ(session->Download("/index.php"), "<?php echo 1;");
    const std::string page = Pattern(1536 * 1024, 7);
    session->Upload("/index.php", page);
    // The lengths come first so that a file cut short is reported as two plain numbers.
    EXPECT_EQ(site.ReadLocal("index.php").size(), page.size());
    EXPECT_EQ(site.ReadLocal("index.php"), page);
}

}  // namespace
