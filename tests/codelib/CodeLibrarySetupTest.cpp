// Opening the Code Library: the tables of a new data folder, a folder that holds only some of them, and
// a data folder that cannot be made.
#include "CodeLibraryFixture.h"

#include "components/data/DataEngine.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>

namespace {

// Rows keep their order, and at() throws for a row without the column, so a misspelled name fails
// the test instead of yielding empty strings.
std::vector<std::string> Column(const std::vector<std::map<std::string, std::string>>& rows,
                                const char* name) {
    std::vector<std::string> values;
    for (const auto& row : rows)
        values.push_back(row.at(name));
    return values;
}

}  // namespace

using CodeLibrarySetup = CodeLibraryFixture;

// Checks the seeded rows and the first view of the window, then opens a second time and compares
// the three table files byte for byte, so even a rewrite that kept the rows but raised a header's
// generation would fail.
TEST_F(CodeLibrarySetup, FirstStartMakesAndSeedsTheTablesAndReopeningMakesNothing) {
    Open();
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();
    EXPECT_EQ(library->DataFolder(), dir.path());
    EXPECT_EQ(library->windowTitle(), QStringLiteral("Code Library"));
    const auto types = Rows("SnippetTypes");
    EXPECT_EQ(Column(types, "Id"), (std::vector<std::string>{"2", "3", "4", "5", "6"}));
    EXPECT_EQ(Column(types, "Name"), (std::vector<std::string>{"HTML", "PHP", "JavaScript", "ASP", "VB6"}));
    EXPECT_EQ(Column(Rows("Authors"), "Name"), std::vector<std::string>{"Telvin Kestrow"});
    const auto ids = Column(Rows("ProcedureLib"), "ID");
    // An assertion, because front() and back() on an empty vector are undefined. Ids 2 to 18 make
    // 18 - 2 + 1 = 17 rows; the ids between the two ends are not compared.
    ASSERT_EQ(ids.size(), 17u);
    EXPECT_EQ(ids.front(), "2");
    EXPECT_EQ(ids.back(), "18");
    // The filters stand on their first entries and the list shows what is filed under them.
    EXPECT_EQ(library->cboauthors->currentText(), QStringLiteral("Telvin Kestrow"));
    EXPECT_EQ(library->cboSnippetTypes->currentText(), QStringLiteral("HTML"));
    EXPECT_EQ(library->cboSnippetTypes->count(), 5);
    EXPECT_EQ(ListedNames(),
              (QStringList{"HTML5 page skeleton", "Responsive image", "Contact form with labels"}));

    // The files are joined in a fixed order, which the comparison after Reopen has to repeat.
    const std::string before = ReadFile(dir.filePath("ProcedureLib.dat").toStdString()) +
                               ReadFile(dir.filePath("Authors.dat").toStdString()) +
                               ReadFile(dir.filePath("SnippetTypes.dat").toStdString());
    Reopen();
    EXPECT_EQ(ReadFile(dir.filePath("ProcedureLib.dat").toStdString()) +
                  ReadFile(dir.filePath("Authors.dat").toStdString()) +
                  ReadFile(dir.filePath("SnippetTypes.dat").toStdString()),
              before);
    EXPECT_EQ(library->lstProcedures->count(), 3);
    EXPECT_TRUE(platform.boxes.empty());
}

// The round with the shipped library has to come first: the second one deletes
// ProcedureLib_Old.dat and nothing puts it back.
TEST_F(CodeLibrarySetup, AFolderHoldingOnlyAuthorsGetsTheOtherTables) {
    for (bool shipped : {true, false}) {
        SCOPED_TRACE(shipped ? "with the shipped library" : "without the shipped library");
        // Clears the tables of the round before, so that each round starts with Authors alone;
        // QFile::remove merely answers false for a file that is not there.
        for (const char* table : {"Authors.dat", "SnippetTypes.dat", "ProcedureLib.dat"})
            QFile::remove(dir.filePath(table));
        if (!shipped) QFile::remove(dir.filePath("ProcedureLib_Old.dat"));
        DataEngine engine;
        // The table is made without rows, so a setup that seeded an Authors table it found would
        // change the bytes compared below.
        ASSERT_TRUE(engine.Execute("Create Table Authors (ID Integer, Name String(50))", Folder()));
        const std::string authors = ReadFile(dir.filePath("Authors.dat").toStdString());

        Open();
        EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();
        EXPECT_EQ(ReadFile(dir.filePath("Authors.dat").toStdString()), authors);
        EXPECT_EQ(Rows("SnippetTypes").size(), 5u);
        // Without the shipped snippets the table is still made, only empty.
        EXPECT_EQ(Rows("ProcedureLib").size(), shipped ? 17u : 0u);
        // With no author to filter by, the list stays empty even in the round that stores 17
        // snippets.
        EXPECT_EQ(library->cboauthors->count(), 0);
        EXPECT_EQ(library->lstProcedures->count(), 0);
        Close();
    }
}

// An installed program's own folder is the system's: its tables go to the user's data folder, seeded
// from the snippets the installation ships, and nothing is written beside the program.
TEST_F(CodeLibrarySetup, AnInstalledPenwickKeepsItsTablesInTheUsersFolder) {
    const QString shipped = dir.filePath("share/penwick");
    ASSERT_TRUE(QDir().mkpath(shipped));
    // Moved rather than copied, so the seed has to be found in the program's folder and not where
    // the other tests have it.
    ASSERT_TRUE(QFile::rename(dir.filePath("ProcedureLib_Old.dat"), shipped + "/ProcedureLib_Old.dat"));
    environment.programFolder = shipped;
    environment.userFolder = dir.filePath("user");
    environment.programFile = dir.filePath("bin/penwick");
    Open();
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();
    EXPECT_EQ(library->DataFolder(), environment.userFolder);
    // entryList sorts by name, hence the alphabetical order; comparing the whole list also catches
    // a stray file left among the tables.
    EXPECT_EQ(QDir(environment.userFolder).entryList(QDir::Files),
              (QStringList{"Authors.dat", "ProcedureLib.dat", "SnippetTypes.dat"}));
    EXPECT_EQ(QDir(shipped).entryList(QDir::Files), QStringList{"ProcedureLib_Old.dat"});
    EXPECT_EQ(library->cboSnippetTypes->count(), 5);
    EXPECT_EQ(ListedNames(),
              (QStringList{"HTML5 page skeleton", "Responsive image", "Contact form with labels"}));
}

// The fallback of a shared installation is made when it is missing; when its parent is missing too,
// setup says why and the window still opens.
TEST_F(CodeLibrarySetup, ADataFolderThatCannotBeMadeIsReported) {
    // The parent folder kestrow does not exist yet, which is what makes the fallback impossible to
    // create.
    const LibraryPlaces places{dir.filePath("DataProcessing"), dir.filePath("shared"),
                               dir.filePath("kestrow/data")};
    library = new frmCodeLibrary(platform, places);
    library->show();
    EXPECT_EQ(library->DataFolder(), places.fallbackFolder);
    const QStringList texts = platform.BoxTexts();
    ASSERT_FALSE(texts.isEmpty());
    // Only the start and the end of the message are compared, since the reason between them is not
    // fixed here.
    EXPECT_TRUE(texts.front().startsWith("NewDbSetup: 'The data folder " + places.fallbackFolder +
                                         " could not be made"))
        << texts.front().toStdString();
    EXPECT_TRUE(texts.front().endsWith(QLatin1String("'")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Failed to Initialize the Authors table.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Failed to Initialize the SnippetTypes table.")));
    for (const ShownBox& box : platform.boxes) {
        EXPECT_EQ(box.title, Platform::AppTitle());
        if (box.text.startsWith(QLatin1String("Failed"))) {
            EXPECT_EQ(box.icon, MsgIcon::Critical);
        }
    }
    EXPECT_TRUE(library->isVisible());

    // Now only the last level, data, is missing, and setup can make that itself.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("kestrow")));
    platform.boxes.clear();
    // Assigning a new window to the pointer would not destroy the old one, so it is deleted first.
    delete library.data();
    library = new frmCodeLibrary(platform, places);
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();
    EXPECT_EQ(library->cboSnippetTypes->count(), 5);
}
