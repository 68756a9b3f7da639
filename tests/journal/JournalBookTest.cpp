/*
 * Plays tab journals through their whole life on real files: a book opens on a root, a tab begins
 * with a base and records edits, and a later book on the same root finds, restores and adopts what
 * was left. Letting tabs and book go, by leaving a block or by reset, stands for the program
 * ending; the tab goes before its book. Edits reach the disk some time after the call that made
 * them, so tests call Flush before they look at files or at NeedsRebase. Problems the books report
 * gather in the fixture.
 */
#include "components/journal/JournalBook.h"
#include "components/base/Failure.h"
#include "components/text/TextBlock.h"
#include "text/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

const JournalIdentity kIdentity{{"path", "/srv/www/index.php"}, {"breaks", "CRLF"}};

// Seconds and nanoseconds go into one number: 2 s and 5 ns give 2000000005. The struct starts
// zeroed, so a path that stat cannot read gives 0.
int64_t ModifiedNs(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Size and time are those of the moment of the call. A test that wants them to disagree with the
// file changes the file or the returned fields afterwards.
JournalBase BaseOfFile(const std::string& path, TextEncoding encoding) {
    return JournalBase::OfFile(path, static_cast<int64_t>(fs::file_size(path)), ModifiedNs(path), encoding);
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no set order, and callers compare the result with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// gtest builds a new fixture for each test, so every test starts with its own temporary folder and
// an empty list of problems.
class JournalBookTest : public testing::Test {
protected:
    // Each call opens another book on the same root, which is how a test plays a second program or
    // a later start. The callback holds a pointer to the fixture and takes the lock, so a report
    // may come from a thread other than the test's.
    std::unique_ptr<JournalBook> NewBook() {
        return std::make_unique<JournalBook>(mRoot, [this](const std::string& problem) {
            std::lock_guard lock(mProblemsMutex);
            mProblems.push_back(problem);
        });
    }
    // The one orphan under the root, restored: its text, or why it could not be.
    std::string RestoreOnly(JournalBook& book, OrphanJournal* found = nullptr, TextBlock* into = nullptr) {
        std::vector<OrphanJournal> orphans = book.FindOrphans();
        // Failures come back as text too, so a caller's EXPECT_EQ on the restored text prints the
        // reason. A count other than one is a failure, which means a test with several orphans
        // cannot use this.
        if (orphans.size() != 1) return "orphans: " + std::to_string(orphans.size());
        TextBlock block;
        // A caller that passes its own block can look at more than the text afterwards, such as
        // the encoding.
        TextBlock& target = into ? *into : block;
        std::string why;
        if (!JournalBook::Restore(orphans[0], target, why)) return "not restored: " + why;
        if (found) *found = orphans[0];
        return target.Text();
    }
    std::vector<std::string> Problems() {
        std::lock_guard lock(mProblemsMutex);
        return mProblems;
    }

    TempFolder mTemp;
    // Initialized from mTemp, so it must stay declared after it.
    fs::path mRoot = mTemp.Path("journal");
    std::mutex mProblemsMutex;
    std::vector<std::string> mProblems;
};

}  // namespace

TEST_F(JournalBookTest, ATabLeftBehindIsRestoredAdoptedAndRestoredAgainAfterMoreEdits) {
    fs::path firstFolder;
    {
        auto book = NewBook();
        firstFolder = book->Folder();
        auto tab = book->Begin(kIdentity, JournalBase::OfText("hello\r\n"));
        // The base is 7 bytes long, so this appends; the erase then takes the "h", leaving
        // "ello\r\nworld\r\n". Of the two places set below, only the last is expected back.
        tab->Insert(7, "world\r\n");
        tab->Erase(0, 1);
        tab->SetPlace({3, 4, 5, 6});
        tab->SetPlace({1, 12, 10, 7});
        // On disk within a second of being handed over, without anyone asking.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (TempFolder::ReadBytes(tab->File()).find("world") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(TempFolder::ReadBytes(tab->File()).find("world"), std::string::npos);
    }
    // The tab was closed but not dropped, so its journal must outlive the book.
    EXPECT_TRUE(fs::exists(firstFolder));

    auto book = NewBook();
    std::vector<OrphanJournal> orphans = book->FindOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].identity, kIdentity);
    EXPECT_EQ(orphans[0].place, (JournalPlace{1, 12, 10, 7}));
    EXPECT_TRUE(orphans[0].hasBase);
    EXPECT_EQ(orphans[0].recordsDropped, 0u);
    TextBlock block;
    std::string why;
    ASSERT_TRUE(JournalBook::Restore(orphans[0], block, why)) << why;
    EXPECT_EQ(block.Text(), "ello\r\nworld\r\n");

    {
        auto tab = book->Adopt(orphans[0]);
        ASSERT_TRUE(tab);
        // Adopting moves the journal into the new book's care, and the folder of the ended one
        // goes away with it.
        EXPECT_FALSE(fs::exists(firstFolder));
        // "ello\r\n" is 6 bytes and "world" 5, so position 11 lies just before the last line
        // break. Positions go on from the restored text, not from the old base.
        tab->Insert(11, "!");
        tab->SetIdentity({{"path", "/srv/www/home.php"}});
        book->Flush();
        EXPECT_FALSE(tab->NeedsRebase());
    }
    book.reset();

    auto third = NewBook();
    OrphanJournal again;
    EXPECT_EQ(RestoreOnly(*third, &again), "ello\r\nworld!\r\n");
    EXPECT_EQ(again.identity, (JournalIdentity{{"path", "/srv/www/home.php"}}));
    // The place was not set again after the adoption, so it has to be carried over from the first
    // journal.
    EXPECT_EQ(again.place, (JournalPlace{1, 12, 10, 7}));
    EXPECT_TRUE(Problems().empty());
}

TEST_F(JournalBookTest, RestoresTheBytesOfAFileInItsOwnEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::string text;
    };
    // The UTF-16 bytes need the s suffix, since a plain literal converted to a string would end at
    // the first zero byte. They are written as two literals because the "a" would otherwise be
    // read as a further hex digit of \xFE.
    const Case cases[] = {
        {"Latin1", "caf\xE9\n", {"ISO-8859-1", false}, "caf\xC3\xA9\n"},
        {"Windows1252", "5 \x80\n", {"WINDOWS-1252", false}, "5 \xE2\x82\xAC\n"},
        {"Utf16LeBom",
         "\xFF\xFE"
         "a\0\xE9\0\n\0"s,
         {"UTF-16LE", true},
         "a\xC3\xA9\n"},
        {"Utf8Bom", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n", {"UTF-8", true}, "\xC3\xA9t\xC3\xA9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mTemp.Path(std::string(c.name) + ".txt");
        TempFolder::WriteBytes(path, c.bytes);
        {
            auto book = NewBook();
            auto tab = book->Begin(kIdentity, BaseOfFile(path, c.encoding));
            // For Latin1 the file has 5 bytes but the text 6, as the accented letter takes two in
            // UTF-8; the insert goes in at 6, the end of the text.
            tab->Insert(c.text.size(), "\xC3\xA0");  // edits count bytes of UTF-8, not of the file
            book->Flush();
            EXPECT_FALSE(tab->NeedsRebase());
        }
        // The journal holds a copy: what happens to the file afterwards does not matter.
        TempFolder::WriteBytes(path, "changed");
        auto book = NewBook();
        TextBlock block;
        EXPECT_EQ(RestoreOnly(*book, nullptr, &block), c.text + "\xC3\xA0");
        EXPECT_EQ(block.Encoding(), c.encoding);
        // The cases share one root, and RestoreOnly accepts exactly one orphan, so this one must
        // be gone before the next case. A book lists an orphan it already holds again until it is
        // adopted.
        for (const OrphanJournal& orphan : book->FindOrphans()) {
            auto adopted = book->Adopt(orphan);
            ASSERT_TRUE(adopted);
            adopted->Drop();
        }
    }
}

TEST_F(JournalBookTest, AFileThatChangedBeforeItWasCopiedAsksForTheText) {
    const std::string path = mTemp.Path("page.html");
    TempFolder::WriteBytes(path, "<p>old</p>\n");
    JournalBase stale = BaseOfFile(path, {});
    stale.fileModifiedNs -= 1;  // the file was written again after the tab read it
    {
        auto book = NewBook();
        auto tab = book->Begin(kIdentity, stale);
        tab->Insert(0, "lost ");
        book->Flush();
        EXPECT_TRUE(tab->NeedsRebase());

        // Until the text comes, the journal names the file but holds no text.
        auto other = NewBook();
        EXPECT_TRUE(other->FindOrphans().empty());

        tab->Rebase(JournalBase::OfText("<p>mine</p>\n"));
        // The request is settled as soon as the text is handed over, before any flush.
        EXPECT_FALSE(tab->NeedsRebase());
        tab->Insert(0, "<!-- -->");
        book->Flush();
        EXPECT_FALSE(tab->NeedsRebase());
        // The second number in a base's name counts the tab's bases: the file was the first, the
        // text given to Rebase the second. No file of the first remains.
        EXPECT_EQ(Names(book->Folder()), (std::vector<std::string>{"lock", "tab-1-2.base", "tab-1.journal"}));
    }
    auto book = NewBook();
    // "lost " was typed before the rebase, and the new base stands for everything up to that
    // point, so it does not come back.
    EXPECT_EQ(RestoreOnly(*book), "<!-- --><p>mine</p>\n");
}

TEST_F(JournalBookTest, AJournalWhoseFileWentBeforeItWasCopiedIsNotRestored) {
    {
        auto book = NewBook();
        auto tab = book->Begin(kIdentity, JournalBase::OfFile(mTemp.Path("gone.txt"), 5, 0, {}));
        book->Flush();
        EXPECT_TRUE(tab->NeedsRebase());
    }
    auto book = NewBook();
    std::vector<OrphanJournal> orphans = book->FindOrphans();
    // The journal is still listed, with its identity, though it has no text to offer; only Restore
    // tells that it is unusable.
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].identity, kIdentity);
    TextBlock block;
    std::string why;
    EXPECT_FALSE(JournalBook::Restore(orphans[0], block, why));
    EXPECT_FALSE(why.empty());
}

TEST_F(JournalBookTest, RebasesAndDropsLeaveNothingBehind) {
    fs::path folder;
    {
        auto book = NewBook();
        folder = book->Folder();
        auto tab = book->Begin(kIdentity, JournalBase::OfText("one"));
        tab->Insert(3, " two");
        tab->Rebase(JournalBase::OfText("three"));
        tab->Erase(0, 2);
        book->Flush();
        // Rebasing replaced the first base, so only the second is on disk.
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"lock", "tab-1-2.base", "tab-1.journal"}));
        tab->Drop();
        // An edit after Drop must be ignored and must not bring the journal's files back.
        tab->Insert(0, "after the drop");
        book->Flush();
        EXPECT_EQ(Names(folder), std::vector<std::string>{"lock"});
    }
    // With no journal left in it, the folder is removed when its book ends.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::is_empty(mRoot));
}

TEST_F(JournalBookTest, TwoRunningProgramsNeverTakeEachOthersJournals) {
    auto first = NewBook();
    auto second = NewBook();
    ASSERT_NE(first->Folder(), second->Folder());
    auto firstTab = first->Begin(kIdentity, JournalBase::OfText("first"));
    auto secondTab = second->Begin(kIdentity, JournalBase::OfText("second"));
    first->Flush();
    second->Flush();
    EXPECT_TRUE(first->FindOrphans().empty());
    EXPECT_TRUE(second->FindOrphans().empty());

    // While the first book lives its journals are not orphans, as the empty lists above show. Once
    // tab and book are gone, the second finds the journal on its next look, without being
    // reopened.
    firstTab.reset();
    first.reset();
    EXPECT_EQ(RestoreOnly(*second), "first");
    // A third program starting now finds the orphan held by the second, which has read it.
    auto third = NewBook();
    EXPECT_TRUE(third->FindOrphans().empty());
}

TEST_F(JournalBookTest, NoOneElseCanReadTheJournal) {
    // With a umask of 0 the system masks nothing out, so the permissions seen below are the ones
    // the book asks for. The umask belongs to the whole process and is put back at the end.
    const mode_t old = ::umask(0);
    {
        auto book = NewBook();
        auto tab = book->Begin(kIdentity, JournalBase::OfText("secret"));
        book->Flush();
        for (const fs::path& folder : {mRoot, book->Folder()})
            EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
        for (const std::string& name : Names(book->Folder()))
            EXPECT_EQ(fs::status(book->Folder() / name).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write)
                << name;
    }
    ::umask(old);
}

TEST_F(JournalBookTest, AJournalWhoseBaseIsLostIsSetAside) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& base);
    };
    // The base "text" has 4 bytes. One case removes its file, the other cuts it to 2, so that the
    // size no longer agrees with the journal.
    const Case cases[] = {
        {"Missing", [](const fs::path& base) { fs::remove(base); }},
        {"WrongSize", [](const fs::path& base) { fs::resize_file(base, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder;
        {
            auto book = NewBook();
            folder = book->Folder();
            // No Flush is needed here: ending the tab and the book writes what is still waiting,
            // and the file spoiled below is there by then.
            auto tab = book->Begin(kIdentity, JournalBase::OfText("text"));
        }
        c.spoil(folder / "tab-1-1.base");
        auto book = NewBook();
        std::vector<OrphanJournal> orphans = book->FindOrphans();
        ASSERT_EQ(orphans.size(), 1u);
        TextBlock block;
        std::string why;
        EXPECT_FALSE(JournalBook::Restore(orphans[0], block, why));
        EXPECT_NE(why.find("tab-1-1.base"), std::string::npos) << why;
        book->SetAside(orphans[0]);
        EXPECT_FALSE(fs::exists(folder));
        // The folder keeps its name under "unreadable", so the journal can still be found by hand,
        // while FindOrphans no longer offers it.
        EXPECT_TRUE(fs::exists(mRoot / "unreadable" / folder.filename() / "tab-1.journal"));
        EXPECT_TRUE(book->FindOrphans().empty());
        fs::remove_all(mRoot / "unreadable");
    }
}

TEST_F(JournalBookTest, AnOrphanWithAGarbledRecordKeepsTheEditsBeforeIt) {
    fs::path file;
    {
        auto book = NewBook();
        auto tab = book->Begin(kIdentity, JournalBase::OfText("abc"));
        tab->Insert(3, "d");
        // Flushed apart, the two inserts stand in records of their own, so spoiling the last byte
        // costs only the "e".
        book->Flush();
        tab->Insert(4, "e");
        book->Flush();
        file = tab->File();
    }
    std::string bytes = TempFolder::ReadBytes(file);
    bytes[bytes.size() - 1] ^= 0x20;  // the last insert's byte
    TempFolder::WriteBytes(file, bytes);
    {
        auto book = NewBook();
        OrphanJournal orphan;
        EXPECT_EQ(RestoreOnly(*book, &orphan), "abcd");
        EXPECT_EQ(orphan.recordsDropped, 1u);
        auto tab = book->Adopt(orphan);
        ASSERT_TRUE(tab);
        tab->Insert(4, "f");  // appended after the kept records, not after the garbled one
    }
    auto book = NewBook();
    // Reading stops at the first bad record, so an "f" appended behind the garbled one would have
    // been lost.
    EXPECT_EQ(RestoreOnly(*book), "abcdf");
}

TEST_F(JournalBookTest, AFolderRemovedUnderTheBookIsMadeAgainAndSaid) {
    auto book = NewBook();
    auto tab = book->Begin(kIdentity, JournalBase::OfText("text"));
    book->Flush();
    fs::remove_all(book->Folder());
    tab->Insert(4, " lost");
    book->Flush();
    EXPECT_TRUE(tab->NeedsRebase());
    // The tab is already waiting for its text, so this edit must not raise a second report: one
    // problem is expected for both.
    tab->Insert(4, " lost too");
    book->Flush();
    EXPECT_EQ(Problems().size(), 1u);

    // The new base does not depend on anything that was in the removed folder, which is why the
    // journal can start again from it.
    tab->Rebase(JournalBase::OfText("text again"));
    book->Flush();
    EXPECT_FALSE(tab->NeedsRebase());
    tab.reset();
    book.reset();
    auto next = NewBook();
    EXPECT_EQ(RestoreOnly(*next), "text again");
}

// Replaying more edits than the text is worth costs more than writing the text anew.
TEST_F(JournalBookTest, EditsGrownPastTheirWorthAskForTheText) {
    auto book = NewBook();
    auto tab = book->Begin(kIdentity, JournalBase::OfText("small"));
    // 32 MiB of typing stays within what a journal may hold, even on a base of 5 bytes.
    tab->Insert(5, std::string(size_t(32) << 20, 'a'));
    book->Flush();
    EXPECT_FALSE(tab->NeedsRebase());
    tab->Erase(5, size_t(32) << 20);
    // The text is as long as before, but the journal has now taken in 64 MiB of inserted bytes,
    // and that is what passes the limit.
    tab->Insert(5, std::string(size_t(32) << 20, 'b'));
    book->Flush();
    EXPECT_TRUE(tab->NeedsRebase());
    tab->Rebase(JournalBase::OfText("small"));
    tab->Insert(5, "!");
    book->Flush();
    EXPECT_FALSE(tab->NeedsRebase());
    // Rebasing starts the journal file over instead of appending to it; otherwise the 64 MiB would
    // still be there.
    EXPECT_LT(fs::file_size(tab->File()), 4096u);
    tab->Drop();
}

// Typing that always goes in before the last character typed makes a piece per key; past a point the rest
// is replayed on the text itself, with the same result.
TEST_F(JournalBookTest, RestoresEditsMadeInThousandsOfPlaces) {
    TextBlock expected;
    expected.SetText("base");
    {
        auto book = NewBook();
        auto tab = book->Begin(kIdentity, JournalBase::OfText("base"));
        for (int key = 0; key < 3000; ++key) {
            const std::string typed(1, static_cast<char>('a' + key % 26));
            // Six keys of seven go in at the front and the seventh in the middle. With an erase
            // after every fifth key, 3000 keys leave 4 + 3000 - 600 = 2404 bytes.
            const size_t at = key % 7 == 6 ? expected.Size() / 2 : 0;
            expected.Insert(at, typed);
            tab->Insert(at, typed);
            if (key % 5 == 4) {
                expected.Erase(1, 1);
                tab->Erase(1, 1);
            }
        }
    }
    auto book = NewBook();
    EXPECT_EQ(RestoreOnly(*book), expected.Text());
}

TEST_F(JournalBookTest, ListsTheOrphansInTheOrderTheirTabsBegan) {
    {
        auto book = NewBook();
        std::vector<std::unique_ptr<TabJournal>> tabs;
        // Twelve tabs, because sorting by file name would put tab-10 before tab-2; nine would not
        // show the difference.
        for (int tab = 1; tab <= 12; ++tab)
            tabs.push_back(book->Begin(kIdentity, JournalBase::OfText(std::to_string(tab))));
    }
    auto book = NewBook();
    std::vector<std::string> texts;
    for (const OrphanJournal& orphan : book->FindOrphans()) {
        TextBlock block;
        std::string why;
        EXPECT_TRUE(JournalBook::Restore(orphan, block, why)) << why;
        texts.push_back(block.Text());
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
}

TEST_F(JournalBookTest, ARootThatCannotBeMadeIsNamedInTheFailure) {
    // A plain file stands where a parent folder is needed, so the root cannot be created whatever
    // rights the test runs with.
    TempFolder::WriteBytes(mTemp.Path("file"), "not a folder");
    try {
        JournalBook book(mTemp.Path("file") + "/journal");
        ADD_FAILURE() << "no failure raised";
    } catch (const Failure& failure) {
        EXPECT_NE(failure.Description().find(mTemp.Path("file")), std::string::npos) << failure.Description();
    }
}

// A disk that fills up under a record: the half-written record is cut off, so the journal stays readable,
// the problem is said once, and the tab is asked for its text.
TEST_F(JournalBookTest, AWriteThatFailsHalfWayLeavesAWholeJournal) {
    auto book = NewBook();
    auto tab = book->Begin(kIdentity, JournalBase::OfText("text"));
    tab->Insert(4, " kept");
    book->Flush();
    const uintmax_t whole = fs::file_size(tab->File());

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with an
    // error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Ten more bytes fit, so the record with 100 bytes of text is begun but cannot be finished.
    // Only the soft limit is lowered, which lets the process raise it again.
    small.rlim_cur = whole + 10;
    ::setrlimit(RLIMIT_FSIZE, &small);
    tab->Insert(9, std::string(100, 'x'));
    book->Flush();
    // A further edit while the tab waits for its text must neither grow the file nor be reported
    // again.
    tab->Insert(9, std::string(100, 'y'));
    book->Flush();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The size from before the failed record shows that its written part was cut off again.
    EXPECT_EQ(fs::file_size(tab->File()), whole);
    EXPECT_TRUE(tab->NeedsRebase());
    EXPECT_EQ(Problems().size(), 1u);
    tab->Rebase(JournalBase::OfText("text kept and more"));
    book->Flush();
    EXPECT_FALSE(tab->NeedsRebase());
    tab.reset();
    book.reset();
    auto next = NewBook();
    EXPECT_EQ(RestoreOnly(*next), "text kept and more");
}

// The copy of a large file is made after the journal already names the file: a program killed before the
// copy was there leaves a journal whose text is the file itself, as long as nobody changed it.
TEST_F(JournalBookTest, AJournalEndedBeforeItsCopyWasMadeStandsOnTheUnchangedFile) {
    const std::string path = mTemp.Path("site.log");
    TempFolder::WriteBytes(path, "line one\nline two\n");
    fs::path folder;
    {
        auto book = NewBook();
        folder = book->Folder();
        auto tab = book->Begin(kIdentity, BaseOfFile(path, {}));
        tab->Insert(0, "new ");
        book->Flush();
    }
    ASSERT_TRUE(fs::remove(folder / "tab-1-1.base"));  // as if the copy had not been made yet
    {
        auto book = NewBook();
        EXPECT_EQ(RestoreOnly(*book), "new line one\nline two\n");
        // Taken over, the journal goes on from the file until the tab gives its text.
        OrphanJournal orphan = book->FindOrphans().at(0);
        auto adopted = book->Adopt(orphan);
        ASSERT_TRUE(adopted);
        // Adopting makes no copy of the file, so the tab is still asked for its text, yet edits
        // made meanwhile are recorded and restored below.
        EXPECT_TRUE(adopted->NeedsRebase());
        adopted->Insert(0, "and ");
        book->Flush();
    }
    {
        auto book = NewBook();
        EXPECT_EQ(RestoreOnly(*book), "and new line one\nline two\n");
    }
    TempFolder::WriteBytes(path, "someone else's\n");
    auto book = NewBook();
    const std::string restored = RestoreOnly(*book);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(restored.rfind("not restored: ", 0), 0u) << restored;
    EXPECT_NE(restored.find("changed before the journal had a copy of it"), std::string::npos) << restored;
}
