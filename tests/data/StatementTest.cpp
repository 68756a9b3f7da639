/*
 * Runs statements through the engine against a newly set up library and checks the rows, the error
 * messages and the files that result. Expected rows and messages stand in tables of cases, each
 * run on its own engine so that nothing carries over. Further tests cover quoting, the order of
 * several statements in one text, and the exact bytes that a Select Into writes. The last test
 * needs no folder: it gives the parser damaged and deeply nested texts directly.
 */
#include "DataFolderTest.h"

#include "components/base/Failure.h"
#include "components/data/StatementParser.h"

#include <filesystem>
#include <random>
#include <sstream>

namespace {

class StatementTest : public DataFolderTest {
protected:
    // The library is built again for each test, so rows and tables added by one are not seen by
    // another.
    void SetUp() override {
        DataFolderTest::SetUp();
        SetUpLibrary();
    }
};

}  // namespace

// The statements the Code Library sends, and others of the same forms, with the rows they give.
TEST_F(StatementTest, SelectsGiveTheirRows) {
    struct Case {
        const char* sql;
        std::vector<std::string> rows;
    };
    // Keywords, table names and column names match in any case, but values do not: 'html' finds
    // nothing. In the case with brackets, id <> 3 leaves 2, 4, 5 and 6, and of these only 6 passes
    // name = 'PHP' or id > 5. Without Order By the rows come in stored order, so name < 'J' gives
    // HTML before ASP.
    const Case cases[] = {
        {"select id, name from authors order by id", {"2|Telvin Kestrow"}},
        {"select * from SnippetTypes order by id", {"2|HTML", "3|PHP", "4|JavaScript", "5|ASP", "6|VB6"}},
        {"select * from SnippetTypes order by name", {"5|ASP", "2|HTML", "4|JavaScript", "3|PHP", "6|VB6"}},
        {"select * from authors", {"2|Telvin Kestrow"}},
        {"SELECT NAME FROM snippettypes WHERE id >= 4 AND NOT name = 'ASP' ORDER BY Id DESC",
         {"VB6", "JavaScript"}},
        {"select name from snippettypes where id = 2 or id = 6", {"HTML", "VB6"}},
        {"select name from snippettypes where id <> 3 and (name = 'PHP' or id > 5)", {"VB6"}},
        {"select name from snippettypes where name < 'J'", {"HTML", "ASP"}},
        {"select name from snippettypes where id != 2 and id <= 3", {"PHP"}},
        {"select name from snippettypes where name = 'html'", {}},
        {"select id from procedurelib where id > 17", {"18"}},
        {"select AuthorsID, SnippetTypesid from procedurelib where name = 'Debounce'", {"2|4"}},
    };
    for (const Case& c : cases) {
        DataEngine engine;
        ASSERT_TRUE(engine.Execute(c.sql, Folder())) << c.sql;
        EXPECT_EQ(Walk(engine), c.rows) << c.sql;
        // Counted after Walk has reached the end, so the count must not depend on the current
        // position.
        EXPECT_EQ(engine.RecordCount(), static_cast<int32_t>(c.rows.size())) << c.sql;
    }
}

// Each refused statement must answer false and raise an error that says what is wrong, spelling
// names as the statement or the table does.
TEST_F(StatementTest, MistakesAreNamed) {
    struct Case {
        const char* sql;
        const char* message;
    };
    // Character positions count from 1: "select * from " is 14 characters long, so the first dot
    // after it is at 15. An unclosed text is reported where its quote opens, at 36, not where the
    // input ends. chr$(48) is the digit 0, which a delimiter may not be because numbers are
    // written bare.
    const Case cases[] = {
        {"select nothing from authors", "The table authors has no column nothing."},
        {"select * from Nowhere", "There is no table Nowhere in the data folder."},
        {"delete from authors", "Statement 1 cannot be read: expected Create Table, Insert Into or Select at "
                                "character 1, found 'delete'."},
        {"select * from authors where id = 'two'",
         "ID holds whole numbers; it cannot be compared with 'two'."},
        {"select * from authors order name",
         "Statement 1 cannot be read: expected by at character 29, found 'name'."},
        {"select * from ../authors",
         "The statement cannot be read: unexpected character '.' at character 15."},
        {"select * from authors where name = 'open",
         "The statement cannot be read: a quoted text is not closed at character 36."},
        {"Insert Into Authors Values (2, 'Second')", "The ID 2 is already taken by another row."},
        {"Insert Into Authors Values (3)", "Row 1 of the Insert has 1 values for 2 columns."},
        {"Insert Into Authors Values (3, 'A name that is longer than the fifty characters it may have')",
         "Name holds at most 50 characters; 'A name that is longer than the fifty cha...' is longer."},
        {"Insert Into Authors Values ('three', 'Ann')",
         "ID takes a whole number from -2147483648 to 2147483647, not 'three'."},
        {"Create Table AUTHORS (ID Integer)", "The table AUTHORS exists already."},
        {"Create Table T (A Integer, a Text)", "The column a is named twice."},
        {"Create Table T (A Integer) [extension=txt]", "Table files always have the extension dat."},
        {"Create Table T (A Integer) [FieldDelimiter=',', TextQualifier=',']",
         "The record delimiter, the field delimiter and the text qualifier must not share a character."},
        {"Create Table T (A Integer) [RecordDelimiter=chr$(48)]",
         "A delimiter or the text qualifier cannot hold digits or a minus sign."},
        {"select * from authors split by name\r\nselect * into x from authors split by id",
         "Statement 2 cannot be read: a Select Into cannot have a Split By."},
        {"", "The statement is empty."},
    };
    for (const Case& c : cases) {
        DataEngine engine;
        ErrorLog errors(engine);
        EXPECT_FALSE(engine.Execute(c.sql, Folder())) << c.sql;
        EXPECT_EQ(errors.Last(), c.message) << c.sql;
    }
    // The refused Create Table T cases must not leave a file behind either.
    EXPECT_FALSE(std::filesystem::exists(File("T")));
}

// A quoted text is a value and nothing else, however much it looks like a statement.
TEST_F(StatementTest, QuotedTextsStayValues) {
    // If the quote after x ended the value, the rest would be read as a Create Table and an Insert
    // of author 9.
    const std::string sneaky = "x');\r\nCreate Table Evil (A Integer);\r\nInsert Into Authors Values (9, 'y";
    // A quote inside a quoted text is written twice: x') is sent as x'') and comes back with one
    // quote.
    std::string quoted;
    for (char c : sneaky)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    Run("Insert Into ProcedureLib (ID, Name) Values (30, '" + quoted + "')");
    EXPECT_FALSE(std::filesystem::exists(File("Evil")));
    DataEngine engine;
    ASSERT_TRUE(engine.Execute("select name from procedurelib where id = 30", Folder()));
    EXPECT_EQ(Walk(engine), std::vector<std::string>{sneaky});
    // Author 2 is still the only one, so the Insert inside the value did not run.
    ASSERT_TRUE(engine.Execute("select id from authors", Folder()));
    EXPECT_EQ(Walk(engine), std::vector<std::string>{"2"});
}

// Nothing runs unless every statement can be read, and the first that fails stops the rest.
TEST_F(StatementTest, SeveralStatementsRunInOrder) {
    DataEngine engine;
    ErrorLog errors(engine);
    // The first statement is correct, but the misspelt word in the second stops the text from
    // being read, so table A is not made.
    EXPECT_FALSE(engine.Execute("Create Table A (X Integer)\r\nCreate Tabel B (X Integer)\r\n", Folder()));
    EXPECT_FALSE(std::filesystem::exists(File("A")));

    // All three statements can be read here, and the second fails only when it runs. Table A
    // therefore stays, B is not reached, and the 1 that comes before 'one' is not stored.
    EXPECT_FALSE(engine.Execute(
        "Create Table A (X Integer)\r\nInsert Into A Values (1; 'one'; 3)\r\nCreate Table B (X Integer)",
        Folder()));
    EXPECT_EQ(errors.Last(), "X takes a whole number from -2147483648 to 2147483647, not 'one'.");
    EXPECT_TRUE(std::filesystem::exists(File("A")));
    EXPECT_FALSE(std::filesystem::exists(File("B")));
    ASSERT_TRUE(engine.Execute("select * from a", Folder()));
    EXPECT_EQ(engine.RecordCount(), 0) << "a failing Insert stores none of its rows";

    // Semicolons separate rows, so this adds three rows of one column. Blank lines between
    // statements are skipped. In descending order Null comes last, and it reads as empty text.
    ASSERT_TRUE(engine.Execute(
        "Insert Into A Values (1; -2; Null);\r\n\r\nselect x from A order by x desc;\r\n", Folder()));
    EXPECT_EQ(Walk(engine), (std::vector<std::string>{"1", "-2", ""}));
}

TEST_F(StatementTest, SelectIntoCopiesTheChosenRowsAndColumns) {
    Run("Select Id, Name Into Web [RecordDelimiter=chr$(13) & chr$(10), FieldDelimiter=',', "
        "TextQualifier='\"'] "
        "From SnippetTypes Where id < 5");
    // The whole file is compared byte for byte. The header gives the delimiters in hexadecimal, so
    // chr$(13) & chr$(10) shows as 0D 0A, and Name keeps the String(50) of its source table.
    // Numbers stand bare and texts stand in qualifiers.
    EXPECT_EQ(Bytes("Web"),
              "Penwick table file 1\ngeneration: 1\nrows: 3\nrecord delimiter: 0D 0A\nfield delimiter: 2C\n"
              "text qualifier: 22\ncolumn: Id Integer\ncolumn: Name String(50)\n\n"
              "2,\"HTML\"\r\n3,\"PHP\"\r\n4,\"JavaScript\"\r\n");

    DataEngine engine;
    ErrorLog errors(engine);
    // HTML and PHP hold no S, so JavaScript is the first value to clash with the delimiter. The
    // two rows before it must not leave a partly filled table.
    EXPECT_FALSE(engine.Execute("Select * Into Web2 [FieldDelimiter='S'] From SnippetTypes", Folder()));
    EXPECT_EQ(errors.Last(),
              "Name cannot hold the value 'JavaScript': it contains a delimiter of the table's file.");
    EXPECT_FALSE(std::filesystem::exists(File("Web2")));
}

// Statements with words dropped, repeated or swapped in at random are read or refused with a message;
// deep nesting is refused before it could exhaust the stack.
TEST(StatementParserTest, AnyTextIsReadOrRefused) {
    const std::string valid[] = {
        kCreateSnippetTypes, kCreateAuthors, kSeedProcedureLib, kOpenProcedures,
        "select id from a where not (id <= -1 or name = 'x''y') and id <> 2 order by id desc"};
    // The fixed seed gives the same sequence on every run, so a failing text can be produced
    // again.
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::string> words;
        std::istringstream in(valid[random() % std::size(valid)]);
        for (std::string word; in >> word;)
            words.push_back(word);
        // One to four edits, each copying one word over another or removing one.
        for (int edit = random() % 4 + 1; edit > 0; --edit) {
            size_t at = random() % words.size(), other = random() % words.size();
            if (random() % 2)
                words[at] = words[other];
            else
                words.erase(words.begin() + at);
            // The next edit takes a remainder by words.size(), so the list must never be empty.
            if (words.empty()) words.push_back("(");
        }
        // About one word in five is joined to the next without a space, so "select" and "id" can
        // become "selectid".
        std::string text;
        for (const std::string& word : words)
            text += word + (random() % 5 ? " " : "");
        // Reading the text and throwing Failure are both accepted; any other exception fails the
        // test.
        try {
            StatementParser::Parse(text);
        } catch (const Failure&) {
        }
    }
    // Brackets, Not and chains of Or are each repeated 100000 times, and each must end in a
    // Failure that the caller can catch.
    for (const char* nest : {"(", "not ", "id = 1 or "}) {
        std::string text = "select * from a where ";
        for (int i = 0; i < 100000; ++i)
            text += nest;
        EXPECT_THROW(StatementParser::Parse(text), Failure) << nest;
    }
}
