/*
 * Runs DataEngine against real table files: Selects are opened, rows walked, found, added, changed
 * and deleted, and the outcome is checked in the engine, in the file's bytes or through a second
 * engine. Each test starts from a library laid out anew, with the procedures already open in a
 * Select that is split into groups. An ErrorLog collects an engine's error messages and has to be
 * attached before the call that is meant to fail; without a handler, an error leaves the call as a
 * Failure and fails the test.
 */
#include "DataFolderTest.h"

#include "components/base/Failure.h"
#include "components/data/ProcedureLibrary.h"

#include <map>

namespace {

class DataEngineTest : public DataFolderTest {
protected:
    // The base class goes first because the library is laid out in the folder it prepares. A
    // failed assertion in SetUp keeps the test body from running on an engine without rows.
    void SetUp() override {
        DataFolderTest::SetUp();
        SetUpLibrary();
        ASSERT_TRUE(mProcedures.Execute(kOpenProcedures, Folder()));
    }

    DataEngine mProcedures;
};

}  // namespace

// The browser's walk: find the group of a type and author, then list its rows with their locators;
// a locator later finds its row again from anywhere.
TEST_F(DataEngineTest, SplitWalkAndLocators) {
    std::map<std::pair<int64_t, int64_t>, std::vector<std::string>> groups;
    std::map<int32_t, std::string> names;
    // The outer loop steps through the groups, the inner one through the rows of the current
    // group. The key is read before MoveFirst, so FirstSplit and NextSplit must already leave a
    // row of the group current.
    for (mProcedures.FirstSplit(); !mProcedures.EndOfSplits(); mProcedures.NextSplit()) {
        auto key = std::make_pair(mProcedures.Fields().Item("SnippetTypesID").Value().Number(),
                                  mProcedures.Fields().Item("AuthorsID").Value().Number());
        for (mProcedures.MoveFirst(0); !mProcedures.Eof(); mProcedures.MoveNext(0)) {
            EXPECT_EQ(mProcedures.Fields().Item("SnippetTypesID").Value().Number(), key.first);
            groups[key].push_back(mProcedures.Fields().Item("Name").Value().Text());
            names[mProcedures.Position()] = mProcedures.Fields().Item("Name").Value().Text();
        }
    }
    // Checked before the lookups below, because operator[] on a map adds an empty entry for a key
    // it does not hold.
    EXPECT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[std::make_pair(4, 2)],
              (std::vector<std::string>{"Fetch JSON with a time limit", "Debounce",
                                        "Copy text to the clipboard", "Escape text for HTML"}));
    EXPECT_EQ(groups[std::make_pair(6, 2)],
              (std::vector<std::string>{"Read a whole text file", "Write a text file", "Does a file exist"}));
    // The count covers the whole Select, not just the group the walk ended on.
    EXPECT_EQ(mProcedures.RecordCount(), 17);
    EXPECT_EQ(names.size(), 17u) << "every row has its own locator";
    // Locator 0 is kept for "no row": Position answers it when no row is current.
    EXPECT_EQ(names.count(0), 0u);

    for (const auto& [locator, name] : names) {
        mProcedures.MoveTo(locator, 0);
        EXPECT_EQ(mProcedures.Position(), locator);
        EXPECT_EQ(mProcedures.RecordNumber(), locator);
        EXPECT_EQ(mProcedures.Fields().Item("name").Value().Text(), name);
    }
    // Moving to locator 0 is a legal way to have no current row. No ErrorLog is attached yet, so
    // an error here would be thrown.
    mProcedures.MoveTo(0, 0);
    EXPECT_EQ(mProcedures.Position(), 0);
    EXPECT_TRUE(mProcedures.Fields().Item("Id").Value().IsEmpty());

    ErrorLog errors(mProcedures);
    mProcedures.MoveTo(999, 0);
    EXPECT_EQ(errors.Last(), "No row has the locator 999; it may have been deleted.");
}

TEST_F(DataEngineTest, FindTextAndNumbers) {
    struct Case {
        const char* field;
        DataValue value;
        int64_t id;  // 0: not found
    };
    // Column names match in any case, but text values must match exactly, so "debounce" and "
    // Debounce" miss. A number column accepts the text "16" but not "16 " with its trailing space.
    const Case cases[] = {
        {"Name", "Debounce", 10},
        {"name", "Escape text for HTML", 5},  // the first of two rows of that name
        {"NAME", "debounce", 0},
        {"Name", " Debounce", 0},
        {"ID", 16, 16},
        {"id", "16", 16},
        {"ID", "16 ", 0},
        {"ID", 20, 0},
        {"AuthorsID", 2, 2},
        {"SnippetTypesID", 6, 16},
        {"CodeText", DataValue(), 0},
    };
    for (const Case& c : cases) {
        // Each case starts from the first row, not from where the case before it ended.
        mProcedures.MoveFirst(0);
        EXPECT_EQ(mProcedures.Find(c.field, c.value), c.id != 0) << c.field << " " << c.value.Text();
        // After a miss no row is current and the empty ID reads as 0, so the same comparison
        // serves found and missing rows.
        EXPECT_EQ(mProcedures.Fields().Item("ID").Value().Number(), c.id) << c.field << " " << c.value.Text();
        EXPECT_EQ(mProcedures.Position() != 0, c.id != 0);
    }
    ErrorLog errors(mProcedures);
    EXPECT_FALSE(mProcedures.Find("Title", "Debounce"));
    EXPECT_EQ(errors.Last(), "The rows of Procedurelib have no column Title.");
}

// What the snippet editor does, read back from the file each time.
TEST_F(DataEngineTest, AddUpdateAndDeleteReachTheFile) {
    DataEngine engine;
    ASSERT_TRUE(engine.Execute("select * from authors", Folder()));
    engine.MoveLast(0);
    engine.AddNew();
    EXPECT_EQ(engine.Position(), 0);
    // The pending row is not counted yet: one stored author plus 2 gives ID 3, the next after the
    // seeded ID 2.
    engine.Fields().Item("ID").SetValue(engine.RecordCount() + 2);
    engine.Fields().Item("Name").SetValue("Anna Weiß");
    EXPECT_TRUE(engine.Update());
    engine.Refresh();
    int32_t added = engine.RecordNumber();
    EXPECT_NE(added, 0);
    // Every stored change raises the generation by one: 3 after the added row, 4 after the update,
    // 5 after the deletion.
    const std::string head =
        "Penwick table file 1\ngeneration: 3\nrows: 2\nrecord delimiter: FF FE\nfield delimiter: FD\n"
        "text qualifier: FC\ncolumn: ID Integer\ncolumn: Name String(50)\n\n";
    const std::string first = "2\xFD\xFCTelvin Kestrow\xFC\xFF\xFE";
    // The literal is split before "Anna" because a hex escape takes in every hex digit that
    // follows, and \xFCA would swallow the A.
    EXPECT_EQ(Bytes("Authors"), head + first +
                                    "3\xFD\xFC"
                                    "Anna Wei\xC3\x9F\xFC\xFF\xFE");

    // Moves off the added row first, so that MoveTo really has to find it by its locator.
    engine.MoveFirst(0);
    engine.MoveTo(added, 0);
    engine.Fields().Item("name").SetValue("Anna");
    EXPECT_EQ(engine.Fields().Item("Name").Value().Text(), "Anna") << "a field set reads back before Update";
    EXPECT_TRUE(engine.Update());
    EXPECT_EQ(Bytes("Authors"), Replaced(head, "generation: 3", "generation: 4") + first +
                                    "3\xFD\xFC"
                                    "Anna\xFC\xFF\xFE");

    engine.MoveFirst(0);
    EXPECT_TRUE(engine.Delete());
    EXPECT_EQ(engine.Position(), 0);
    EXPECT_EQ(engine.RecordCount(), 1);
    EXPECT_EQ(Bytes("Authors"),
              Replaced(Replaced(head, "generation: 3", "generation: 5"), "rows: 2", "rows: 1") +
                  "3\xFD\xFC"
                  "Anna\xFC\xFF\xFE");
    // Deleting leaves no current row but keeps the place in the walk, so MoveNext lands on the row
    // after the deleted one.
    engine.MoveNext(0);
    EXPECT_EQ(engine.Fields().Item("ID").Value().Number(), 3) << "the walk goes on after a deleted row";
    engine.MoveNext(0);
    EXPECT_TRUE(engine.Eof());
}

// Moving away drops what was set but not stored, as Close and a new Execute do.
TEST_F(DataEngineTest, ChangesNotStoredAreDropped) {
    const std::string before = Bytes("ProcedureLib");
    mProcedures.Find("ID", 10);
    mProcedures.Fields().Item("Name").SetValue("Changed");
    // This move discards "Changed", and the Find further down discards the new row in the same
    // way.
    mProcedures.MoveFirst(0);
    mProcedures.AddNew();
    mProcedures.Fields().Item("Name").SetValue("Never stored");
    mProcedures.Find("ID", 10);
    EXPECT_EQ(mProcedures.Fields().Item("Name").Value().Text(), "Debounce");
    // With nothing pending, Update succeeds without writing; a rewrite with a higher generation
    // would show in the bytes.
    EXPECT_TRUE(mProcedures.Update());
    EXPECT_EQ(Bytes("ProcedureLib"), before);
}

// The Code Library's numbering: the last row holds the highest ID, so Add never repeats one.
TEST_F(DataEngineTest, AddNumbersFromTheHighestId) {
    EXPECT_EQ(AddSnippet(mProcedures, "New snippet", 3), 19);
    EXPECT_EQ(mProcedures.Fields().Item("ID").Value().Number(), 19);
    // FirstSplit leaves the engine inside one group, whose last row need not hold the highest ID.
    // The next number still has to come from the whole table: 19 + 1 = 20.
    mProcedures.FirstSplit();
    EXPECT_EQ(AddSnippet(mProcedures, "Another", 2), 20) << "after a split walk too";
    // Taken while the added row is still current; it is used after the split walk below has moved
    // elsewhere.
    int32_t locator = mProcedures.RecordNumber();

    DataEngine reader;
    ASSERT_TRUE(reader.Execute("select id, name from procedurelib where id >= 18", Folder()));
    EXPECT_EQ(Walk(reader),
              (std::vector<std::string>{"18|Does a file exist", "19|New snippet", "20|Another"}));

    std::vector<std::string> listed;
    for (mProcedures.FirstSplit(); !mProcedures.EndOfSplits(); mProcedures.NextSplit())
        if (mProcedures.Fields().Item("SnippetTypesID").Value().Number() == 3)
            for (mProcedures.MoveFirst(0); !mProcedures.Eof(); mProcedures.MoveNext(0))
                listed.push_back(mProcedures.Fields().Item("Name").Value().Text());
    EXPECT_EQ(listed.back(), "New snippet") << "a new row joins its group";
    mProcedures.MoveTo(locator, 0);
    EXPECT_EQ(mProcedures.Fields().Item("Name").Value().Text(), "Another");
}

// An empty table has no last row; its ID reads empty, so numbering starts at 1.
TEST_F(DataEngineTest, EmptyTableNumbersFromOne) {
    std::filesystem::remove(File("ProcedureLib"));
    Run(std::string(ProcedureLibrary::kCreateEmpty));
    // A new engine is needed, since mProcedures was opened on the table that has just been
    // removed.
    DataEngine engine;
    ASSERT_TRUE(engine.Execute(kOpenProcedures, Folder()));
    EXPECT_EQ(engine.RecordCount(), 0);
    engine.FirstSplit();
    EXPECT_TRUE(engine.EndOfSplits());
    EXPECT_EQ(AddSnippet(engine, "First", 2), 1);
    EXPECT_EQ(engine.Fields().Item("ID").Value().Number(), 1);
    EXPECT_EQ(AddSnippet(engine, "Second", 2), 2);

    ErrorLog errors(engine);
    // Going past the end of the rows leaves none current, so the field has nothing to be set on.
    engine.MoveLast(0);
    engine.MoveNext(0);
    EXPECT_TRUE(engine.Eof());
    engine.Fields().Item("Name").SetValue("nowhere");
    EXPECT_EQ(errors.Last(), "No row is current to set Name on; AddNew makes a new row.");
}

// An Error that a handler takes over makes the call answer as failed; one left unhandled also
// reaches the caller as a Failure with the same text.
TEST_F(DataEngineTest, ErrorsReachTheHandlerOrTheCaller) {
    // The three cases are no handler, one that only looks on, and one that sets handled; only the
    // last keeps the Failure from being thrown.
    enum class Handler { None, Declines, Handles };
    for (Handler handler : {Handler::None, Handler::Declines, Handler::Handles}) {
        DataEngine engine;
        std::vector<std::string> seen;
        if (handler != Handler::None)
            engine.OnError([&](const std::string& message, bool& handled) {
                seen.push_back(message);
                handled = handler == Handler::Handles;
            });
        std::string raised;
        // Starts as true so that the false expected below can only come from Execute. In the cases
        // that throw, it is never assigned and so not checked.
        bool answer = true;
        try {
            answer = engine.Execute("select * from Missing", Folder());
        } catch (const Failure& failure) {
            raised = failure.Description();
        }
        const std::string message = "There is no table Missing in the data folder.";
        if (handler == Handler::Handles) {
            EXPECT_FALSE(answer);
        }
        EXPECT_EQ(raised, handler == Handler::Handles ? "" : message);
        EXPECT_EQ(seen,
                  handler == Handler::None ? std::vector<std::string>{} : std::vector<std::string>{message});
    }

    // On an engine without a Select, moving is an error, while Eof, RecordCount and reading a
    // field give plain empty answers.
    DataEngine closed;
    ErrorLog errors(closed);
    closed.MoveFirst(0);
    EXPECT_EQ(errors.Last(), "No rows are open: execute a Select first.");
    EXPECT_TRUE(closed.Eof());
    EXPECT_EQ(closed.RecordCount(), 0);
    EXPECT_EQ(closed.Fields().Item("Name").Value().Text(), "");
    ASSERT_TRUE(closed.Execute("select id, name from authors", Folder()));
    // Indexes count from 0, so name is 1 in "id, name"; Item(2) is past the last column and gives
    // a field without a name.
    EXPECT_EQ(closed.Fields().IndexOf("NAME"), 1);
    EXPECT_EQ(closed.Fields().IndexOf("Date"), -1);
    EXPECT_EQ(closed.Fields().Item(2).Name(), "");
    closed.FirstSplit();
    EXPECT_EQ(errors.Last(), "The open rows are not split: the Select has no Split By.");
}

TEST_F(DataEngineTest, ValuesAreCheckedAgainstTheirColumns) {
    const std::string before = Bytes("ProcedureLib");
    ErrorLog errors(mProcedures);
    mProcedures.Find("ID", 10);
    mProcedures.Fields().Item("AuthorsID").SetValue("two");
    // 2 to the power 40 is 1099511627776, far above the 2147483647 a column of 32-bit integers can
    // hold.
    mProcedures.Fields().Item("SnippetTypesID").SetValue(int64_t{1} << 40);
    // In UTF-8 the byte E9 opens a three-byte sequence, so at the end of the text it is invalid.
    mProcedures.Fields().Item("Name").SetValue("caf\xE9");
    // The messages are already there before Update: a value is checked when it is set.
    EXPECT_EQ(errors.Messages(),
              (std::vector<std::string>{
                  "AuthorsID takes a whole number from -2147483648 to 2147483647, not 'two'.",
                  "SnippetTypesID takes a whole number from -2147483648 to 2147483647, not '1099511627776'.",
                  "Name takes UTF-8 text; the value given is not valid UTF-8."}));
    // Values that fit are converted to the column's type: the text "-1" becomes a number, and the
    // number 2024 becomes text in Date.
    mProcedures.Fields().Item("AuthorsID").SetValue("-1");
    mProcedures.Fields().Item("Date").SetValue(2024);
    EXPECT_TRUE(mProcedures.Update());
    EXPECT_EQ(mProcedures.Fields().Item("AuthorsID").Value(), DataValue(-1));
    EXPECT_EQ(mProcedures.Fields().Item("Date").Value(), DataValue("2024"));
    EXPECT_NE(Bytes("ProcedureLib"), before);
}

// Code text of any length, with every kind of line break, is stored exactly.
TEST_F(DataEngineTest, LargeCodeTextRoundTrips) {
    std::string code;
    while (code.size() < 10 * 1024 * 1024)
        code += "if ($a < \"b\") { echo 'ä, ö'; }\r\n\tline two\rthree\n";
    mProcedures.Find("ID", 12);
    mProcedures.Fields().Item("CodeText").SetValue(code);
    ASSERT_TRUE(mProcedures.Update());
    DataEngine reader;
    ASSERT_TRUE(reader.Execute("select codetext from procedurelib where id = 12", Folder()));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 10 MB each.
    EXPECT_TRUE(reader.Fields().Item("CodeText").Value() == DataValue(code));
}
