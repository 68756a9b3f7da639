// The "Search" tab's index: filters, the list, the delete on double-click and the two frames.
#include "CodeLibraryFixture.h"

#include "codelib/PictureBox.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using CodeLibraryBrowser = CodeLibraryFixture;

// EXPECT_EQ on a QStringList compares order as well as content, so the cases also fix the sequence
// in which the list shows the snippets.
TEST_F(CodeLibraryBrowser, FiltersListWhatIsFiledUnderTheirAuthorAndType) {
    Open();
    // Both rows have type 2, HTML, which is the type the last case below leaves selected. Clearing
    // the author filter after the loop can therefore bring row 31 into the list.
    AddRow(30, "Filed under no author", -1, 2, "a");
    AddRow(31, "Filed under author 0", 0, 2, "b");
    Reopen();
    struct Case {
        const char* type;
        QStringList names;
    } cases[] = {
        {"PHP",
         {"Escape text for HTML", "PDO prepared query", "Read a JSON request body",
          "Send a file as a download"}},
        {"VB6", {"Read a whole text file", "Write a text file", "Does a file exist"}},
        {"HTML", {"HTML5 page skeleton", "Responsive image", "Contact form with labels"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ChooseFilters(QStringLiteral("Telvin Kestrow"), QString::fromLatin1(c.type));
        EXPECT_EQ(ListedNames(), c.names);
    }
    // An author filter without a selection stands for ID 0; -1 (none chosen) is never listed.
    library->cboauthors->setCurrentIndex(-1);
    EXPECT_EQ(ListedNames(), QStringList{"Filed under author 0"});
    EXPECT_TRUE(platform.boxes.empty());
}

// The two rows differ only in ID and code, so the name cannot tell which one to delete. Occurrence
// 1 is the second "Twin" in the list and must lead to row 41, not 40.
TEST_F(CodeLibraryBrowser, DoubleClickDeletesTheChosenEntrysOwnRow) {
    Open();
    AddRow(40, "Twin", 2, 3, "first twin");
    AddRow(41, "Twin", 2, 3, "second twin");
    Reopen();
    ChooseFilters(QStringLiteral("Telvin Kestrow"), QStringLiteral("PHP"));
    ASSERT_EQ(ListedNames().count(QStringLiteral("Twin")), 2);

    // The answer is queued before the double-click because the question is asked, and answered
    // from the script, while the click is being handled.
    platform.AnswerMsgBox(MsgAnswer::No);
    DoubleClick(QStringLiteral("Twin"), 1);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("Are you sure you want to delete 'Twin'"));
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(platform.boxes[0].title, Platform::AppTitle());
    EXPECT_FALSE(Snippet(41).empty());
    EXPECT_EQ(ListedNames().count(QStringLiteral("Twin")), 2);

    platform.AnswerMsgBox(MsgAnswer::Yes);
    DoubleClick(QStringLiteral("Twin"), 1);
    EXPECT_TRUE(Snippet(41).empty());
    EXPECT_EQ(Snippet(40).at("CodeText"), "first twin");
    // The filters are back on their first entries.
    EXPECT_EQ(library->cboSnippetTypes->currentText(), QStringLiteral("HTML"));
    // These are the three shipped HTML snippets; the twin that is left has type 3, PHP, and can be
    // counted only after its filter is chosen again.
    EXPECT_EQ(library->lstProcedures->count(), 3);
    ChooseFilters(QStringLiteral("Telvin Kestrow"), QStringLiteral("PHP"));
    EXPECT_EQ(ListedNames().count(QStringLiteral("Twin")), 1);
    EXPECT_TRUE(platform.ScriptUsedUp());
}

TEST_F(CodeLibraryBrowser, TheIndexAndTheEntryTakeTurns) {
    Open();
    const int fullIndex = library->Px(5895);
    const int fullEntry = library->Px(5775);
    EXPECT_TRUE(library->Frame2->isHidden());
    EXPECT_EQ(library->Frame1->height(), fullIndex);
    // The frame that is not in use shrinks to 7 percent of its full height: 404.25 of 5775 here,
    // 412.65 of 5895 for the index once the entry is shown.
    EXPECT_EQ(library->Frame2->height(), library->Px(0.07f * 5775));

    Choose(QStringLiteral("Responsive image"));
    QTest::mouseClick(library->cmdShow, Qt::LeftButton);
    EXPECT_FALSE(library->Frame2->isHidden());
    EXPECT_EQ(library->Frame2->height(), fullEntry);
    EXPECT_EQ(library->Frame1->height(), library->Px(0.07f * 5895));
    EXPECT_GT(platform.doEvents, 0);  // the animations let the window work

    // The index frame's caption strip stays in sight, and a click on it brings the index back.
    QTest::mouseClick(library->Frame1, Qt::LeftButton, {}, QPoint(library->Frame1->width() - 5, 5));
    EXPECT_TRUE(library->Frame2->isHidden());
    EXPECT_EQ(library->Frame1->height(), fullIndex);
}
