#include "DataFolderTest.h"

#include "components/base/Failure.h"
#include "components/data/TableFile.h"

#include <random>

namespace {

const std::string kAuthorsFile =
    "Penwick table file 1\ngeneration: 2\nrows: 1\nrecord delimiter: FF FE\nfield delimiter: FD\n"
    "text qualifier: FC\ncolumn: ID Integer\ncolumn: Name String(50)\n\n"
    "2\xFD\xFCTelvin Kestrow\xFC\xFF\xFE";

// The message of reading bytes as a table, or "" when they read.
std::string ReadError(const std::string& bytes) {
    try {
        TableFile::Parse(bytes, "Authors.dat");
        return "";
    } catch (const Failure& failure) {
        return failure.Description();
    }
}

}  // namespace

using TableFileTest = DataFolderTest;

// Create Table writes the default format: the head, then each record ended by FF FE, its fields
// separated by FD and its texts between FC.
TEST_F(TableFileTest, CreateAndInsertWriteTheDocumentedBytes) {
    Run(kCreateAuthors);
    EXPECT_EQ(Bytes("Authors"), kAuthorsFile);
    Run("Insert Into Authors Values (5, ''; -1, Null)");
    EXPECT_EQ(Bytes("Authors"),
              Replaced(Replaced(kAuthorsFile, "generation: 2\nrows: 1", "generation: 3\nrows: 3"), "\n\n2",
                       "\n\n-1\xFD\xFF\xFE"
                       "2") +
                  "5\xFD\xFC\xFC\xFF\xFE");
}

TEST_F(TableFileTest, DamagedFilesAreRefusedWithTheirFault) {
    const std::string& good = kAuthorsFile;
    struct Case {
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"", "the file ends inside its head"},
        {good.substr(0, good.size() - 1),
         "row 1: the file ends before the record delimiter after its last field"},
        {good.substr(0, good.size() - 10), "row 1: the file ends inside the text of Name"},
        {good.substr(0, 60), "the file ends inside its head"},
        {Replaced(good, "rows: 1", "rows: 2"), "its head counts 2 rows, but it holds 1"},
        {Replaced(good, "\xFD", ","), "row 1: ID holds '2,', not a whole number"},
        {Replaced(good, "\xFD\xFC", "\xFC"), "row 1: expected the field delimiter after ID"},
        {Replaced(good, "field delimiter: FD", "field delimiter: FC"),
         "The record delimiter, the field delimiter and the text qualifier must not share a character"},
        {Replaced(good, "column: Name String(50)\n", ""),
         "row 1: expected the record delimiter after its last field"},
        {Replaced(good, "column: Name String(50)", "column: Name Memo"),
         "the column 'Name Memo' is not a name and a type"},
        {Replaced(good, "column: Name", "column: ID"), "the column ID is named twice"},
        {Replaced(good, "Kestrow", "Kestr\xC3"), "row 1: Name holds text that is not valid UTF-8"},
        {Replaced(good, "Kestrow", "Kestr\xED\xA0\x80"), "row 1: Name holds text that is not valid UTF-8"},
        {Replaced(good, "2\xFD",
                  "\xFC"
                  "2\xFC\xFD"),
         "row 1: ID holds a text, not a whole number"},
        {Replaced(good, "2\xFD", "2147483648\xFD"), "row 1: ID holds '2147483648', not a whole number"},
        {Replaced(good, "field delimiter: FD", "field delimiter: 2C"),
         "row 1: ID holds '2<FD>', not a whole number"},
        {Replaced(good, "generation: 2", "generation: two"), "its generation is not a number"},
        {Replaced(good, "file 1", "file 2"), "it is in format '2', not 1"},
        {"ID,Name\r\n2,Telvin Kestrow\r\n", "it is not a Penwick table file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.bytes),
                  std::string("The table file Authors.dat cannot be read: ") + c.message + ".")
            << c.bytes;
    EXPECT_EQ(ReadError(good), "");
}

// A file cut anywhere is refused, never read as a smaller table.
TEST_F(TableFileTest, EveryCutIsNoticed) {
    SetUpLibrary();
    std::string whole = Bytes("ProcedureLib");
    ASSERT_EQ(ReadError(whole), "");
    for (size_t length = 0; length < whole.size(); ++length)
        ASSERT_NE(ReadError(whole.substr(0, length)), "") << length;
}

// Bytes changed at random are read or refused with a message; they never crash the reader.
TEST_F(TableFileTest, GarbledFilesNeverCrashTheReader) {
    SetUpLibrary();
    const std::string whole = Bytes("ProcedureLib");
    std::mt19937 random(7);
    const char special[] = {'\n', ':', ' ', '\xFC', '\xFD', '\xFE', '\xFF', '0', '-'};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = whole;
        for (int change = random() % 4 + 1; change > 0; --change) {
            size_t at = random() % bytes.size();
            bytes[at] = random() % 2 ? special[random() % sizeof special] : static_cast<char>(random());
        }
        ReadError(bytes);
    }
}

// With delimiters that text can hold, a value holding one is refused before it could break the file.
TEST_F(TableFileTest, ValuesThatWouldBreakTheFileAreRefused) {
    Run("Create Table Notes (ID Integer, Body Text) [RecordDelimiter=chr$(13) & chr$(10), "
        "FieldDelimiter=',', "
        "TextQualifier='\"']\r\nInsert Into Notes Values (1, 'plain')");
    const std::string before = Bytes("Notes");
    DataEngine engine;
    ErrorLog errors(engine);
    ASSERT_TRUE(engine.Execute("select * from notes", Folder()));
    const char* bad[] = {"one, two", "say \"hi\"", "line\r\nbreak", "\xFF\xFE"};
    for (const char* value : bad)
        engine.Fields().Item("Body").SetValue(value);
    EXPECT_TRUE(engine.Update()) << "nothing was set, so there is nothing to store";
    EXPECT_EQ(errors.Messages().size(), 4u);
    EXPECT_EQ(engine.Fields().Item("Body").Value().Text(), "plain");
    EXPECT_EQ(errors.Messages()[0],
              "Body cannot hold the value 'one, two': it contains a delimiter of the table's file.");
    EXPECT_EQ(errors.Messages()[3], "Body takes UTF-8 text; the value given is not valid UTF-8.");
    EXPECT_EQ(Bytes("Notes"), before);
}

// A change rewrites the records it changes; the others keep the bytes they were read from, even in a
// form the engine would not write itself (a number with a leading zero, a text without qualifiers),
// and a file read out of ID order is written in ID order.
TEST_F(TableFileTest, RecordsThatDidNotChangeKeepTheirBytes) {
    const std::string head =
        "Penwick table file 1\ngeneration: 4\nrows: 3\nrecord delimiter: FF FE\nfield delimiter: FD\n"
        "text qualifier: FC\ncolumn: ID Integer\ncolumn: Name String(50)\n\n";
    const std::string ann = "03\xFD"
                            "Ann\xFF\xFE";
    const std::string bo = "5\xFD\xFC"
                           "Bo\xFC\xFF\xFE";
    const std::string cy = "9\xFD\xFC\xFC\xFF\xFE";
    TempFolder::WriteBytes(File("Authors"), head + cy + ann + bo);
    DataEngine engine;
    ASSERT_TRUE(engine.Execute("select * from authors where id = 5", Folder()));
    engine.Fields().Item("Name").SetValue("Bea");
    ASSERT_TRUE(engine.Update());
    const std::string bea = "5\xFD\xFC"
                            "Bea\xFC\xFF\xFE";
    EXPECT_EQ(Bytes("Authors"), Replaced(head, "generation: 4", "generation: 5") + ann + bea + cy);

    ASSERT_TRUE(engine.Execute("select * from authors", Folder()));
    EXPECT_EQ(Walk(engine), (std::vector<std::string>{"3|Ann", "5|Bea", "9|"}));
    engine.MoveLast(0);
    ASSERT_TRUE(engine.Delete());
    EXPECT_EQ(Bytes("Authors"),
              Replaced(head, "generation: 4\nrows: 3", "generation: 6\nrows: 2") + ann + bea);
}
