#include "DataFolderTest.h"

#include "components/data/ProcedureLibrary.h"

#include <cstdio>
#include <set>

namespace {

std::string ScriptOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

}  // namespace

using ShippedLibraryTest = DataFolderTest;

// The shipped file is what its script writes, so anyone can change a snippet and make it again.
TEST_F(ShippedLibraryTest, IsMadeByItsScript) {
    std::string shipped = TempFolder::ReadBytes(PENWICK_SOURCE_DIR "/data/ProcedureLib_Old.dat");
    EXPECT_EQ(ScriptOutput("python3 " PENWICK_SOURCE_DIR "/scripts/make-procedurelib-old.py -"), shipped);
}

// Snippets of author 2 and of every type, IDs from 2, some from 20 up that a new library leaves out.
TEST_F(ShippedLibraryTest, SeedsANewLibrary) {
    SetUpLibrary();
    DataEngine old;
    ASSERT_TRUE(old.Execute("select * from ProcedureLib_Old", Folder()));
    std::set<int64_t> types, authors, high;
    old.MoveFirst(0);
    EXPECT_EQ(old.Fields().Item("ID").Value().Number(), 2);
    for (; !old.Eof(); old.MoveNext(0)) {
        types.insert(old.Fields().Item("SnippetTypesID").Value().Number());
        authors.insert(old.Fields().Item("AuthorsID").Value().Number());
        if (old.Fields().Item("ID").Value().Number() >= 20)
            high.insert(old.Fields().Item("ID").Value().Number());
        EXPECT_FALSE(old.Fields().Item("CodeText").Value().Text().empty());
    }
    EXPECT_EQ(types, (std::set<int64_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(authors, std::set<int64_t>{2});
    EXPECT_EQ(high.size(), 3u);

    DataEngine library;
    ASSERT_TRUE(library.Execute("select id from procedurelib where id >= 19", Folder()));
    EXPECT_EQ(library.RecordCount(), 0);
    ASSERT_TRUE(library.Execute("select * from procedurelib", Folder()));
    EXPECT_EQ(library.RecordCount(), old.RecordCount() - 3);
    EXPECT_TRUE(Bytes("ProcedureLib")
                    .starts_with("Penwick table file 1\ngeneration: 1\nrows: 17\n"
                                 "record delimiter: FF FE\nfield delimiter: FD\ntext qualifier: FC\n"));
}

// Without the shipped file, setup's copy fails and the empty table takes its place.
TEST_F(ShippedLibraryTest, EmptyLibraryWithoutTheShippedFile) {
    DataEngine setup;
    ErrorLog errors(setup);
    EXPECT_FALSE(setup.Execute(kSeedProcedureLib, Folder()));
    EXPECT_EQ(errors.Last(), "There is no table ProcedureLib_Old in the data folder.");
    ASSERT_TRUE(setup.Execute(std::string(ProcedureLibrary::kCreateEmpty), Folder()));
    EXPECT_EQ(Bytes("ProcedureLib"),
              "Penwick table file 1\ngeneration: 1\nrows: 0\nrecord delimiter: FF FE\n"
              "field delimiter: FD\ntext qualifier: FC\ncolumn: ID Integer\ncolumn: Name Text\n"
              "column: Date Text\ncolumn: AuthorsID Integer\ncolumn: SnippetTypesID Integer\n"
              "column: CodeText Text\n\n");
    // Setup run again finds the table and makes nothing.
    EXPECT_FALSE(setup.Execute(std::string(ProcedureLibrary::kCreateEmpty), Folder()));
    EXPECT_EQ(errors.Last(), "The table ProcedureLib exists already.");
}
