/*
 * Checks that a change to a table file is stored whole or not at all, and that writers sharing a
 * folder keep each other's work. The fixture builds a library and keeps the bytes of its files, so
 * the fault test can start each attempt from the same folder. That test first runs each change
 * without faults to learn the expected bytes, then compares the faulty runs with them. The other
 * tests use the fresh folder directly: two engines, two forked processes, and a table remade under
 * an open result.
 */
#include "DataFolderTest.h"

#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DurabilityTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        SetUpLibrary();
        // Taken after the setup statements have run, so the snapshot holds their tables too. Each
        // entry is read as a file, so the folder must have no subfolders here.
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            mBaseline[entry.path().filename().string()] = TempFolder::ReadBytes(entry.path().string());
    }

    // Removing the whole folder also clears files the baseline lacks, such as Notes.dat and
    // Copy.dat; a left-over one would make the next Create Table fail because the table exists.
    void Restore() {
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directory(Folder());
        for (const auto& [name, bytes] : mBaseline)
            TempFolder::WriteBytes(Folder() + "/" + name, bytes);
    }

    // A table's bytes, or "(none)" when it has no file.
    std::string State(const std::string& table) const {
        // The word stands in for the bytes, so a table that a change has yet to create can be
        // compared like any other.
        return std::filesystem::exists(File(table)) ? Bytes(table) : "(none)";
    }

    // Which of the two a table's state is, as a short word that a failure can print.
    static std::string Which(const std::string& state, const std::string& before, const std::string& after) {
        // Equal states would answer "before", so callers must make sure that the two differ.
        return state == before  ? "before"
               : state == after ? "after"
                                : "other (" + std::to_string(state.size()) + " bytes)";
    }

    // The complete set of names is compared, so a stray file shows up whatever it is called.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::map<std::string, std::string> mBaseline;
};

// One change to put through the faults. The act answers whether the change was stored, and it must
// be repeatable on the same engine, because a failed attempt is followed by a second call.
struct Operation {
    const char* name;
    const char* table;
    const char* open;  // the Select run before the faults, if any
    std::function<bool(DataEngine&, const std::string& folder)> act;
};

bool SetName(DataEngine& engine) {
    engine.Fields().Item("Name").SetValue("Debounce, renamed");
    return engine.Update();
}

}  // namespace

// Each file operation of a change fails in turn (the first, the second, ... until a run passes with no
// failure). Reported failure leaves the table as it was, reported success as it is after the change,
// nothing else; no temporary file is left; and the same engine then stores the change when asked again.
TEST_F(DurabilityTest, FailureAtAnyFileCallLeavesTheTableBeforeOrAfter) {
    const Operation operations[] = {
        {"update", "ProcedureLib", "select * from procedurelib where id = 10",
         [](DataEngine& e, auto&) { return SetName(e); }},
        {"add", "ProcedureLib", "select * from procedurelib",
         [](DataEngine& e, auto&) {
             // AddSnippet does not pass on what Update answered, so success is read from the
             // current row after its Refresh. The highest seeded ID is 18, so a stored add stands
             // on 18 + 1 = 19.
             AddSnippet(e, "Added", 3);
             return e.Position() != 0 && e.Fields().Item("ID").Value() == DataValue(19);
         }},
        {"delete", "ProcedureLib", "select * from procedurelib where id = 10",
         [](DataEngine& e, auto&) { return e.Delete(); }},
        {"insert", "Authors", nullptr,
         [](DataEngine& e, auto& f) { return e.Execute("Insert Into Authors Values (3, 'Ann')", f); }},
        {"create", "Notes", nullptr,
         [](DataEngine& e, auto& f) { return e.Execute("Create Table Notes (ID Integer, Body Text)", f); }},
        {"select into", "Copy", nullptr,
         [](DataEngine& e, auto& f) { return e.Execute("Select * Into Copy From SnippetTypes", f); }},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        Restore();
        const std::string before = State(operation.table);
        DataEngine first;
        if (operation.open) {
            ASSERT_TRUE(first.Execute(operation.open, Folder()));
        }
        // The run without faults supplies the expected bytes and file names, so no file content is
        // written out in this test.
        ASSERT_TRUE(operation.act(first, Folder()));
        const std::string after = State(operation.table);
        const std::set<std::string> namesAfter = Names();
        ASSERT_NE(before, after);

        // The loop has no upper bound and ends at the first run that makes fewer file calls than
        // failAt. With 9 calls, runs 1 to 9 each meet a failure and run 10 is the last.
        for (int failAt = 1;; ++failAt) {
            SCOPED_TRACE(failAt);
            Restore();
            DataEngine engine;
            ErrorLog errors(engine);
            if (operation.open) {
                ASSERT_TRUE(engine.Execute(operation.open, Folder()));
            }
            // Set only after the Select has run, so that the failure lands in the change itself.
            FileSystemCalls::SetFailAt(failAt, EIO);
            bool stored = operation.act(engine, Folder());
            bool failed = FileSystemCalls::Calls() >= failAt;
            // Switched off before the retry below, which has to run without a fault.
            FileSystemCalls::SetFailAt(0, 0);

            // The expected state follows the answer, not whether a call failed: a run that met a
            // failure may still report success, but then the file must hold the change.
            EXPECT_EQ(Which(State(operation.table), before, after), stored ? "after" : "before");
            EXPECT_EQ(errors.Messages().empty(), stored);
            if (!stored) {
                EXPECT_NE(errors.Last().find("Input/output error"), std::string::npos) << errors.Last();
                EXPECT_TRUE(operation.act(engine, Folder())) << "the same engine stores it when asked again";
            }
            EXPECT_EQ(Which(State(operation.table), before, after), "after");
            EXPECT_EQ(Names(), namesAfter);
            if (!failed) {
                // Here failAt is the number of the first run without a failure, so 7 means that
                // calls 1 to 6 have each failed once.
                EXPECT_GE(failAt, 7)
                    << "lock, temporary file, write, sync, close and rename each failed once";
                break;
            }
        }
    }
}

// Two engines over one folder, each reading before the other writes: every change is kept.
TEST_F(DurabilityTest, TwoEnginesKeepEachOthersChanges) {
    DataEngine a, b;
    ErrorLog errorsOfB(b);
    ASSERT_TRUE(a.Execute(kOpenProcedures, Folder()));
    ASSERT_TRUE(b.Execute(kOpenProcedures, Folder()));

    a.Find("ID", 10);
    a.Fields().Item("CodeText").SetValue("new code");
    b.Find("ID", 10);
    b.Fields().Item("Name").SetValue("new name");
    // A stores first. B still holds the CodeText it read earlier, so its update must write its
    // changed Name without putting that old text back.
    ASSERT_TRUE(a.Update());
    ASSERT_TRUE(b.Update());
    EXPECT_EQ(b.Fields().Item("CodeText").Value().Text(), "new code") << "B's row is the row on disk";

    EXPECT_EQ(AddSnippet(a, "from A", 3), 19);
    // B has not seen A's new row, so its last ID is still 18 and it also asks for 19. That ID is
    // taken by now, and the row is stored as 20.
    EXPECT_EQ(AddSnippet(b, "from B", 3), 19) << "B numbers from its own last row";
    EXPECT_EQ(b.Fields().Item("ID").Value().Number(), 20) << "but stores the next free ID";

    a.Find("ID", 6);
    ASSERT_TRUE(a.Delete());
    // B last refreshed during its add, before A deleted row 6, so its result still has the row and
    // only the update finds it gone.
    b.Find("ID", 6);
    b.Fields().Item("Name").SetValue("too late");
    EXPECT_FALSE(b.Update());
    EXPECT_EQ(errorsOfB.Last(),
              "The row was deleted from Procedurelib meanwhile; the change was not stored.");
    b.Find("ID", 7);
    ASSERT_TRUE(b.Delete());

    // A new engine reads what is on disk. The condition also asks for the deleted rows 6 and 7, so
    // either would show if a later write had brought it back.
    DataEngine reader;
    ASSERT_TRUE(reader.Execute(
        "select id, name, codetext from procedurelib where id = 10 or id >= 19 or id = 6 or id = 7",
        Folder()));
    EXPECT_EQ(Walk(reader), (std::vector<std::string>{"10|new name|new code", "19|from A|", "20|from B|"}));
    EXPECT_EQ(reader.Fields().Count(), 3);
}

// Two processes add 500 snippets each at the same time, each numbering from its own last row.
TEST_F(DurabilityTest, TwoProcessesAddingAtOnceLoseNothing) {
    constexpr int kEach = 500;
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child reports by exit status: 2 for a failed Select, 3 for an add that left no
            // current row, 4 for an exception.
            int status = 0;
            // An exception must not leave this branch, or the child would carry on as a second
            // copy of the test runner.
            try {
                DataEngine engine;
                if (!engine.Execute(kOpenProcedures, Folder())) status = 2;
                for (int i = 0; i < kEach && status == 0; ++i) {
                    AddSnippet(engine, "process " + std::to_string(process) + " snippet " + std::to_string(i),
                               3);
                    if (engine.Position() == 0) status = 3;
                }
            } catch (...) {
                status = 4;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first; a
        // child ended by a signal fails as well.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    DataEngine reader;
    ASSERT_TRUE(reader.Execute("select id, name from procedurelib where id >= 19", Folder()));
    // Sets drop duplicates, so a size of 1000 beside a record count of 1000 proves that no ID or
    // name occurs twice.
    std::set<int64_t> ids;
    std::set<std::string> names;
    for (reader.MoveFirst(0); !reader.Eof(); reader.MoveNext(0)) {
        ids.insert(reader.Fields().Item("ID").Value().Number());
        names.insert(reader.Fields().Item("Name").Value().Text());
    }
    EXPECT_EQ(reader.RecordCount(), 2 * kEach);
    EXPECT_EQ(ids.size(), 2u * kEach);
    EXPECT_EQ(names.size(), 2u * kEach);
    // IDs 19 to 1018 are exactly 1000 numbers, so 1000 distinct ones ending at 18 + 1000 leave
    // none out.
    EXPECT_EQ(*ids.rbegin(), 18 + 2 * kEach) << "no gaps: every ID was the highest plus one";
}

// A table made anew with other columns while a result was open is not written with the old ones.
TEST_F(DurabilityTest, ATableMadeAnewIsNotWrittenWithItsOldColumns) {
    DataEngine engine;
    ErrorLog errors(engine);
    ASSERT_TRUE(engine.Execute("select * from authors", Folder()));
    // The engine still holds the row and both columns of the removed file, while the new one has a
    // single column and another row.
    std::filesystem::remove(File("Authors"));
    Run("Create Table Authors (ID Integer)\r\nInsert Into Authors Values (7)");
    const std::string remade = Bytes("Authors");

    engine.Fields().Item("Name").SetValue("Anna");
    EXPECT_FALSE(engine.Update());
    EXPECT_EQ(errors.Last(),
              "The table authors was made anew with other columns; execute the statement again.");
    // The refused update leaves the typed value in the field.
    EXPECT_EQ(engine.Fields().Item("Name").Value().Text(), "Anna");
    EXPECT_FALSE(engine.Delete());
    EXPECT_EQ(Bytes("Authors"), remade);
}
