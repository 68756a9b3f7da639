/*
 * Drives the Code Library window with simulated clicks and keys, and checks the tables behind it
 * through a separate data engine. Open finds the window and keeps it in library, which the helpers
 * that act on the window use unchecked, so it has to run before them. The table helpers work on
 * the folder alone; a row they add reaches the window when it is reopened.
 */
#include "CodeLibraryFixture.h"

#include "codelib/TabbedDialog.h"
#include "components/data/DataEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTabBar>
#include <QTest>

void CodeLibraryFixture::SetUp() {
    MainWindowFixture::SetUp();
    // A failed copy is fatal here, and a fatal failure in SetUp keeps the test body from running
    // without its data.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PENWICK_SOURCE_DIR "/data/ProcedureLib_Old.dat"),
                            dir.filePath(QStringLiteral("ProcedureLib_Old.dat"))));
}

void CodeLibraryFixture::TearDown() {
    // Removes a window the test left open before the base class tears down what it stands on.
    // After Close the pointer is null and the delete does nothing.
    delete library.data();
    MainWindowFixture::TearDown();
}

frmCodeLibrary* CodeLibraryFixture::Open() {
    // Reopen comes through here too and keeps the main window that is already running.
    if (!window) Start();
    window->Commands().Run("code-library");
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* found = qobject_cast<frmCodeLibrary*>(top);
        // A closed window can still be among the top-level widgets until it is deleted, so it is
        // passed over.
        if (found && !found->IsClosed()) library = found;
    }
    EXPECT_TRUE(library && library->isVisible());
    QCoreApplication::processEvents();
    return library;
}

void CodeLibraryFixture::Close() {
    library->close();
    // Deferred deletion waits for an event loop, which a test does not run; delivering it here
    // destroys the window and sets library to null. If the close was cancelled, the window stays.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QListWidgetItem* CodeLibraryFixture::Entry(const QString& name, int occurrence) const {
    const QList<QListWidgetItem*> found = library->lstProcedures->findItems(name, Qt::MatchExactly);
    return occurrence < found.size() ? found[occurrence] : nullptr;
}

void CodeLibraryFixture::Choose(const QString& name, int occurrence) {
    QListWidgetItem* item = Entry(name, occurrence);
    ASSERT_TRUE(item) << name.toStdString() << " is not listed";
    // Scrolling comes first because the click goes to a position in the viewport, and an entry out
    // of sight has none there.
    library->lstProcedures->scrollToItem(item);
    const QPoint at = library->lstProcedures->visualItemRect(item).center();
    QTest::mouseClick(library->lstProcedures->viewport(), Qt::LeftButton, {}, at);
}

void CodeLibraryFixture::DoubleClick(const QString& name, int occurrence) {
    Choose(name, occurrence);
    const QPoint at = library->lstProcedures->visualItemRect(Entry(name, occurrence)).center();
    QTest::mouseDClick(library->lstProcedures->viewport(), Qt::LeftButton, {}, at);
}

void CodeLibraryFixture::ChooseFilters(const QString& author, const QString& type) {
    library->cboauthors->setCurrentIndex(library->cboauthors->findText(author));
    library->cboSnippetTypes->setCurrentIndex(library->cboSnippetTypes->findText(type));
}

void CodeLibraryFixture::ClickTab(TabbedDialog* tabs, int tab) {
    QTest::mouseClick(tabs->Strip(), Qt::LeftButton, {}, tabs->Strip()->tabRect(tab).center());
}

void CodeLibraryFixture::KeyOn(QWidget* widget, Qt::Key key) {
    QTest::keyClick(widget, key);
}

QStringList CodeLibraryFixture::ListedNames() const {
    QStringList names;
    for (int i = 0; i < library->lstProcedures->count(); ++i)
        names << library->lstProcedures->item(i)->text();
    return names;
}

std::vector<std::map<std::string, std::string>> CodeLibraryFixture::Rows(const std::string& table) const {
    std::vector<std::map<std::string, std::string>> rows;
    // A new engine for each call reads what is on disk, not what the window holds in memory. A
    // failed query gives no rows, just as an empty table does.
    DataEngine engine;
    if (!engine.Execute("select * from " + table, Folder())) return rows;
    for (engine.MoveFirst(0); !engine.Eof(); engine.MoveNext(0)) {
        auto& row = rows.emplace_back();
        for (int32_t i = 0; i < engine.Fields().Count(); ++i)
            row[engine.Fields().Item(i).Name()] = engine.Fields().Item(i).Value().Text();
    }
    return rows;
}

std::map<std::string, std::string> CodeLibraryFixture::Snippet(int id) const {
    for (const auto& row : Rows("ProcedureLib"))
        if (row.at("ID") == std::to_string(id)) return row;
    // An empty map means there is no such row, which is how the tests recognise a deleted snippet.
    return {};
}

void CodeLibraryFixture::AddRow(int id, const std::string& name, int author, int type,
                                const std::string& code) {
    DataEngine engine;
    ASSERT_TRUE(engine.Execute("select * from ProcedureLib", Folder()));
    // AddNew starts the row, the fields are set on it, and only Update writes it to the table.
    engine.AddNew();
    engine.Fields().Item("ID").SetValue(int64_t{id});
    engine.Fields().Item("Name").SetValue(name);
    engine.Fields().Item("Date").SetValue("01/02/2025");
    engine.Fields().Item("AuthorsID").SetValue(int64_t{author});
    engine.Fields().Item("SnippetTypesID").SetValue(int64_t{type});
    engine.Fields().Item("CodeText").SetValue(code);
    ASSERT_TRUE(engine.Update());
}
