// The "Modify" tab: filling it from the chosen snippet, Update, Add, name completion, and what becomes
// of unsaved changes when the user leaves the tab or closes the window.
#include "CodeLibraryFixture.h"

#include "codelib/TabbedDialog.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The tests take the Update button as the sign of unsaved changes: it is shown once a field
// changes and hidden again when the changes are written or let go.
class CodeLibraryEditing : public CodeLibraryFixture {
protected:
    // Chooses a snippet of the given type in the browser and opens the "Modify" tab on it.
    void Modify(const QString& type, const QString& name) {
        // The order matters: Choose finds only names the current filters list, and the tab is
        // filled from the entry chosen at the moment it is clicked.
        ChooseFilters(QStringLiteral("Telvin Kestrow"), type);
        Choose(name);
        ClickTab(library->SSTab1, 1);
    }
    // isHidden looks at the button's own state, so the answer also holds while the tab page around
    // it is not on screen; isVisible would then be false in either case.
    bool Changed() const { return !library->cmdUpdate->isHidden(); }
};

TEST_F(CodeLibraryEditing, ModifyShowsTheChosenSnippetAndUpdateWritesIt) {
    Open();
    // This row is for the second half of the test, where its CR LF line breaks have to survive an
    // update that changes only the date.
    AddRow(60, "Windows lines", 2, 3, "one\r\ntwo\r\n");
    Reopen();
    EXPECT_TRUE(library->fraProperties->isHidden());
    Modify(QStringLiteral("PHP"), QStringLiteral("PDO prepared query"));
    EXPECT_FALSE(library->fraProperties->isHidden());
    EXPECT_EQ(library->txtName->text(), QStringLiteral("PDO prepared query"));
    EXPECT_EQ(library->txtDate->text(), QStringLiteral("03/14/2024"));
    EXPECT_EQ(library->cboauthors2->currentText(), QStringLiteral("Telvin Kestrow"));
    EXPECT_EQ(library->cboSnippetTypes2->currentText(), QStringLiteral("PHP"));
    // The box gives its text back with line feeds only, so this direct comparison works just for
    // code stored without carriage returns.
    EXPECT_EQ(library->txtWindow->toPlainText().toStdString(), Snippet(6).at("CodeText"));
    EXPECT_FALSE(Changed());  // filling raises the change events, and still ends clean
    // Ordered by name, unlike the filters.
    EXPECT_EQ(library->cboSnippetTypes2->itemText(0), QStringLiteral("ASP"));

    library->txtName->setText(QStringLiteral("PDO query, prepared"));
    EXPECT_TRUE(Changed());
    // The date is stored as plain text, so words that are no date are written as typed.
    library->txtDate->setText(QStringLiteral("some day"));
    library->cboSnippetTypes2->setCurrentIndex(
        library->cboSnippetTypes2->findText(QStringLiteral("JavaScript")));
    // Both kinds of quotes, a semicolon and an SQL statement have to reach the table as text, not
    // end or extend the command that stores them.
    library->txtWindow->setPlainText(QStringLiteral("<?php // 'quoted', \"double\"; DROP TABLE x;\n"));
    QTest::mouseClick(library->cmdUpdate, Qt::LeftButton);
    EXPECT_FALSE(Changed());
    const auto row = Snippet(6);
    EXPECT_EQ(row.at("Name"), "PDO query, prepared");
    EXPECT_EQ(row.at("Date"), "some day");
    EXPECT_EQ(row.at("SnippetTypesID"), "4");
    EXPECT_EQ(row.at("AuthorsID"), "2");
    EXPECT_EQ(row.at("CodeText"), "<?php // 'quoted', \"double\"; DROP TABLE x;\n");
    // 17 shipped rows and row 60: Update changed row 6 in place and added none.
    EXPECT_EQ(Rows("ProcedureLib").size(), 18u);

    // Code that was not edited keeps its bytes, CR LF included.
    ClickTab(library->SSTab1, 0);
    Modify(QStringLiteral("PHP"), QStringLiteral("Windows lines"));
    library->txtDate->setText(QStringLiteral("later"));
    QTest::mouseClick(library->cmdUpdate, Qt::LeftButton);
    // The editing box holds "one\ntwo\n", so writing its text back as it stands would lose the
    // carriage returns although nobody touched the code.
    EXPECT_EQ(Snippet(60).at("CodeText"), "one\r\ntwo\r\n");
    EXPECT_EQ(Snippet(60).at("Date"), "later");
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();
}

// The tab still holds snippet 3 while the shared query has moved on. Writing at the query's
// position would put the edit into another snippet, so Update has to compare the two and refuse.
TEST_F(CodeLibraryEditing, UpdateRefusesWhenTheQueryLeftTheSnippet) {
    Open();
    Modify(QStringLiteral("HTML"), QStringLiteral("Responsive image"));
    library->txtName->setText(QStringLiteral("Renamed"));
    // Refilling the list walks the query over other snippets.
    library->cboSnippetTypes->setCurrentIndex(library->cboSnippetTypes->findText(QStringLiteral("VB6")));
    // Comparing the whole file shows that no row at all was written, not just that snippet 3 kept
    // its name.
    const std::string before = ReadFile(dir.filePath("ProcedureLib.dat").toStdString());
    QTest::mouseClick(library->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(platform.BoxTexts(), QStringList{"Procedures Query is not on the correct record."});
    EXPECT_EQ(platform.boxes[0].title, Platform::AppTitle());
    // The edit still counts as unsaved after the refusal, so it is not lost.
    EXPECT_TRUE(Changed());
    EXPECT_EQ(ReadFile(dir.filePath("ProcedureLib.dat").toStdString()), before);
}

// Going to the "Search" tab writes the changes without a question, unlike Add and closing, which
// ask first.
TEST_F(CodeLibraryEditing, TheSearchTabWritesUnsavedChangesAndModifyWithoutAChoiceKeepsTheTab) {
    Open();
    Modify(QStringLiteral("HTML"), QStringLiteral("Responsive image"));
    library->txtDate->setText(QStringLiteral("12/24/2025"));
    ClickTab(library->SSTab1, 0);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(Snippet(3).at("Date"), "12/24/2025");
    EXPECT_FALSE(Changed());
    EXPECT_EQ(library->Frame1->height(), library->Px(5895));

    // Clearing the selection leaves the list's current item where it is, so it is the missing
    // selection that makes the tab keep its old fields instead of filling them again.
    library->lstProcedures->clearSelection();
    ClickTab(library->SSTab1, 1);
    EXPECT_EQ(library->txtName->text(), QStringLiteral("Responsive image"));
    EXPECT_FALSE(library->fraProperties->isHidden());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(CodeLibraryEditing, AddMakesANewSnippetOrChoosesTheOneOfThatName) {
    Open();
    // ID 41 is now the highest in the table, so the snippet added below is expected as 42.
    AddRow(41, "Last", 2, 3, "x");
    Reopen();
    ChooseFilters(QStringLiteral("Telvin Kestrow"), QStringLiteral("PHP"));
    const size_t rows = Rows("ProcedureLib").size();

    // Cancel and an empty name add nothing.
    platform.AnswerInputBox(QString(), false);
    platform.AnswerInputBox(QString());
    QTest::mouseClick(library->cmdAdd, Qt::LeftButton);
    QTest::mouseClick(library->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(Rows("ProcedureLib").size(), rows);
    ASSERT_EQ(platform.inputs.size(), 2u);
    EXPECT_EQ(platform.inputs[0].prompt, QStringLiteral("What is the name of the new code snippet?"));
    EXPECT_EQ(platform.inputs[0].title, QStringLiteral("Name"));
    EXPECT_EQ(platform.inputs[0].defaultText, QString());

    platform.AnswerInputBox(QStringLiteral("New snippet's name"));
    QTest::mouseClick(library->cmdAdd, Qt::LeftButton);
    const auto added = Snippet(42);
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.at("Name"), "New snippet's name");
    EXPECT_EQ(added.at("Date"), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")).toStdString());
    // Author 2 and type 3 are the filters chosen above, Telvin Kestrow and PHP: a new snippet is
    // filed where the user is looking and so shows up in the list.
    EXPECT_EQ(added.at("AuthorsID"), "2");
    EXPECT_EQ(added.at("SnippetTypesID"), "3");
    EXPECT_EQ(library->lstProcedures->currentItem()->text(), QStringLiteral("New snippet's name"));
    // The new snippet is the current one: the "Modify" tab edits it.
    ClickTab(library->SSTab1, 1);
    library->txtWindow->setPlainText(QStringLiteral("echo 1;"));
    ClickTab(library->SSTab1, 0);
    EXPECT_EQ(Snippet(42).at("CodeText"), "echo 1;");

    // A name that is taken makes no row; the name is listed once more and its first entry chosen.
    platform.AnswerInputBox(QStringLiteral("PDO prepared query"));
    QTest::mouseClick(library->cmdAdd, Qt::LeftButton);
    // The one extra row is "New snippet's name" from before; the taken name added none, even
    // though the list now shows it twice.
    EXPECT_EQ(Rows("ProcedureLib").size(), rows + 1);
    EXPECT_EQ(ListedNames().count(QStringLiteral("PDO prepared query")), 2);
    EXPECT_EQ(library->lstProcedures->currentRow(),
              ListedNames().indexOf(QStringLiteral("PDO prepared query")));
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();
}

// Yes writes the changes; No lets them go, so that they are not written later over the new snippet.
TEST_F(CodeLibraryEditing, AddOffersUnsavedChangesFirst) {
    Open();
    // No has to come first: Yes renames snippet 3 to "Kept", after which Modify would no longer
    // find "Responsive image".
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        // Boxes are recorded across passes, so without this the second pass would count the first
        // one's question as well.
        platform.boxes.clear();
        ClickTab(library->SSTab1, 0);
        Modify(QStringLiteral("HTML"), QStringLiteral("Responsive image"));
        library->txtName->setText(answer == MsgAnswer::Yes ? QStringLiteral("Kept")
                                                           : QStringLiteral("Dropped"));
        platform.AnswerMsgBox(answer);
        platform.AnswerInputBox(QStringLiteral("Another"));
        library->cmdAdd->click();
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, QStringLiteral("Would you like to update any previous changes?"));
        EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Update Changes?"));
        EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Question);
        EXPECT_EQ(Snippet(3).at("Name"), answer == MsgAnswer::Yes ? "Kept" : "Responsive image");
        EXPECT_FALSE(Changed());
    }
    // Both passes ask for the same name. The first adds the row; in the second the name is already
    // taken.
    EXPECT_EQ(Snippet(19).at("Name"), "Another");
    EXPECT_TRUE(platform.ScriptUsedUp());
}

// Cancel, which Escape and the close box answer, keeps the window, its tab and the edit, and writes
// nothing; the change can still be written afterwards.
TEST_F(CodeLibraryEditing, CancelAtTheUpdateQuestionKeepsTheEdit) {
    Open();
    Modify(QStringLiteral("HTML"), QStringLiteral("Responsive image"));
    const std::string dateBefore = Snippet(3).at("Date");
    library->txtDate->setText(QStringLiteral("edited"));
    // Both ways to the question run on the same unsaved edit, so the second pass also shows that
    // the first Cancel left it intact.
    for (const char* asked : {"Add", "closing"}) {
        SCOPED_TRACE(asked);
        platform.boxes.clear();
        platform.AnswerMsgBox(MsgAnswer::Cancel);
        // The std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        if (asked == std::string("Add"))
            library->cmdAdd->click();
        else
            Close();
        // Close destroys a window that agreed to close and so empties this pointer. The fatal
        // check stops the test before the lines below would use it.
        ASSERT_TRUE(library);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(library->SSTab1->Tab(), 1);
        EXPECT_EQ(library->txtDate->text(), QStringLiteral("edited"));
        EXPECT_TRUE(Changed());
        EXPECT_EQ(Snippet(3).at("Date"), dateBefore);
    }
    EXPECT_TRUE(platform.ScriptUsedUp());  // Add asked for no name
    QTest::mouseClick(library->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(Snippet(3).at("Date"), "edited");
}

// Enter completes a typed text that begins the chosen name, whatever its case. "rESp" becomes
// "Responsive image"; "image" occurs in the name but does not begin it, so it stays; an empty text
// begins any name and is filled in.
TEST_F(CodeLibraryEditing, EnterCompletesTheNameFromTheChosenEntry) {
    Open();
    Modify(QStringLiteral("HTML"), QStringLiteral("Responsive image"));
    struct Case {
        const char* typed;
        const char* after;
    } cases[] = {{"rESp", "Responsive image"}, {"image", "image"}, {"", "Responsive image"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        library->txtName->setText(QString::fromLatin1(c.typed));
        // Setting the text above already counts as a change. Hiding the button clears that, so
        // Changed below reports only what the Enter key did: true for "rESp" and the empty text,
        // false for "image".
        library->cmdUpdate->hide();
        QTest::keyClick(library->txtName, Qt::Key_Return);
        EXPECT_EQ(library->txtName->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(library->lstProcedures->currentItem()->text(), QStringLiteral("Responsive image"));
        EXPECT_EQ(Changed(), QLatin1String(c.typed) != QLatin1String(c.after));
    }
}

// Each pass opens a new window over the same tables, so what the first pass writes is still there
// in the second.
TEST_F(CodeLibraryEditing, ClosingWithUnsavedChangesOffersToWriteThem) {
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        platform.boxes.clear();
        Open();
        Modify(QStringLiteral("HTML"), QStringLiteral("Responsive image"));
        library->txtDate->setText(answer == MsgAnswer::Yes ? QStringLiteral("kept")
                                                           : QStringLiteral("dropped"));
        platform.AnswerMsgBox(answer);
        Close();
        EXPECT_FALSE(library);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, QStringLiteral("Would you like to update any previous changes?"));
        EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Update Changes?"));
        EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Question);
        // Yes writes "kept" in the first pass; in the second, No must drop "dropped" and leave
        // that value, so both passes expect the same date.
        EXPECT_EQ(Snippet(3).at("Date"), "kept");
    }
    // Without changes the window closes without a question.
    platform.boxes.clear();
    Open();
    Close();
    EXPECT_FALSE(library);
    EXPECT_TRUE(platform.boxes.empty());
}
