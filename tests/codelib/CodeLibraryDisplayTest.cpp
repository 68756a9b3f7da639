// The "Library Entry" frame: a snippet drawn on the picture box, sized to its text, scrolled by the
// bars and the arrow keys, and its code copied to the clipboard.
#include "CodeLibraryFixture.h"

#include "codelib/PictureBox.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// 80 lines, one of them much wider than the viewport.
std::string LongCode() {
    std::string code;
    for (int line = 1; line <= 80; ++line)
        code += "line " + std::to_string(line) + (line == 40 ? std::string(300, 'x') : "") + "\r\n";
    return code;
}

}  // namespace

// The accessors go through library at each call, so Open has to come first. The container is the
// visible window onto the picture box, which is why the tests compare the sizes of the two.
class CodeLibraryDisplay : public CodeLibraryFixture {
protected:
    // A name that is not listed fails inside Choose, but the assertion there leaves only Choose;
    // the Show button is still clicked.
    void Show(const QString& name) {
        Choose(name);
        QTest::mouseClick(library->cmdShow, Qt::LeftButton);
    }
    PictureBox& Output() { return *library->pctOutput; }
    float ViewWidth() { return library->pctcontainer->ScaleWidth(); }
    float ViewHeight() { return library->pctcontainer->ScaleHeight(); }
};

TEST_F(CodeLibraryDisplay, ShowDrawsTheHeaderAndTheCode) {
    Open();
    // Nothing is chosen: Show does nothing.
    QTest::mouseClick(library->cmdShow, Qt::LeftButton);
    EXPECT_TRUE(Output().PrintedText().isEmpty());
    EXPECT_TRUE(library->Frame2->isHidden());

    ChooseFilters(QStringLiteral("Telvin Kestrow"), QStringLiteral("ASP"));
    Show(QStringLiteral("Permanent redirect"));
    const QString code = QString::fromStdString(Snippet(15).at("CodeText"));
    EXPECT_EQ(Output().PrintedText(),
              "Author: Telvin Kestrow\nDate: 03/14/2024\nName: Permanent redirect\nType: ASP\n\n"
              "Code:\n" +
                  code + "\n");
    EXPECT_EQ(library->CodeText(), code);
    const auto& runs = Output().Runs();
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, QStringLiteral("Author: "));
    EXPECT_EQ(runs[0].color, QColor(0, 0, 255));
    EXPECT_EQ(runs[1].text, QStringLiteral("Telvin Kestrow"));
    EXPECT_EQ(runs[1].color, QColor(0, 0, 0));
    EXPECT_FLOAT_EQ(runs[1].x, Output().TextWidth(QStringLiteral("Author: ")));
    // A short snippet fills the viewport, less the margin below, and needs no bar.
    EXPECT_FLOAT_EQ(Output().Width(), ViewWidth());
    EXPECT_FLOAT_EQ(Output().Height(), ViewHeight() - 0.2f);
    EXPECT_TRUE(library->VScroll1->isHidden());
    EXPECT_TRUE(library->HScroll1->isHidden());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(CodeLibraryDisplay, ALongSnippetScrollsByBarsAndArrowKeys) {
    Open();
    const std::string code = LongCode();
    // Author 2 and type 2 match the filters a reopened window starts with, so Show finds both rows
    // without ChooseFilters.
    AddRow(50, "Long", 2, 2, code);
    AddRow(51, "Empty", 2, 2, "");
    Reopen();
    Show(QStringLiteral("Long"));
    const float widest = Output().TextWidth("line 40" + QString(300, 'x'));
    EXPECT_NEAR(Output().Width(), widest + 0.2f, 1e-4);
    // CurrentY is where printing stopped, and the box gets a tenth more: 4.0 printed gives 4.4.
    EXPECT_FLOAT_EQ(Output().Height(), Output().CurrentY() * 1.1f);
    EXPECT_FALSE(library->VScroll1->isHidden());
    EXPECT_FALSE(library->HScroll1->isHidden());

    // An arrow key moves the bar by 200, so 2400 would go to 2600 but stops at the maximum, 2500.
    // The second press shows that it stays there.
    library->VScroll1->setValue(2400);
    for (int press : {2500, 2500}) {
        QTest::keyClick(library->pctOutput, Qt::Key_Down);
        EXPECT_EQ(library->VScroll1->value(), press);
    }
    // At its end the bar has moved the box by all that overhangs plus the 0.2 margin: a view of
    // 3.0 and a height of 4.4 give -1.6.
    EXPECT_FLOAT_EQ(Output().Top(), -(Output().Height() + 0.2f - ViewHeight()));
    library->HScroll1->setValue(800);
    for (int press : {1000, 1000}) {
        QTest::keyClick(library->pctOutput, Qt::Key_Right);
        EXPECT_EQ(library->HScroll1->value(), press);
    }
    EXPECT_FLOAT_EQ(Output().Left(), -(Output().Width() + 0.2f - ViewWidth()));

    // The next snippet starts at the top left corner, and a short one never moves.
    Show(QStringLiteral("Empty"));
    EXPECT_EQ(library->VScroll1->value(), 0);
    EXPECT_EQ(library->HScroll1->value(), 0);
    EXPECT_EQ(Output().Top(), 0);
    EXPECT_EQ(Output().Left(), 0);
    EXPECT_TRUE(Output().PrintedText().endsWith(QLatin1String("Type: HTML\n\nCode:\n\n")));
    EXPECT_FLOAT_EQ(Output().Width(), ViewWidth());
    EXPECT_TRUE(library->VScroll1->isHidden());
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left}) {
        QTest::keyClick(library->pctOutput, key);
        EXPECT_EQ(library->VScroll1->value() + library->HScroll1->value(), 0);
    }
    QTest::keyClick(library->pctOutput, Qt::Key_Down);
    // The hidden bar still takes the step, yet the box stays. Its height is the view less 0.2, so
    // height plus margin less view is 0, and any share of that is 0 up to rounding.
    EXPECT_EQ(library->VScroll1->value(), 200);
    EXPECT_NEAR(Output().Top(), 0, 1e-6);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(CodeLibraryDisplay, AKeyInTheListShowsAndCopyTakesTheCodeShown) {
    Open();
    // With text on the clipboard beforehand, the check below can tell copying nothing, which
    // empties it, from a button that has no effect.
    platform.clipboard = QStringLiteral("before");
    QTest::mouseClick(library->cmdCpyToClpBrd, Qt::LeftButton);
    EXPECT_EQ(platform.clipboard, QString());

    Choose(QStringLiteral("Contact form with labels"));
    QTest::keyClick(library->lstProcedures, Qt::Key_Return);
    EXPECT_FALSE(library->Frame2->isHidden());
    EXPECT_TRUE(Output().PrintedText().contains(QLatin1String("Name: Contact form with labels\n")));
    QTest::mouseClick(library->cmdCpyToClpBrd, Qt::LeftButton);
    EXPECT_EQ(platform.clipboard, QString::fromStdString(Snippet(4).at("CodeText")));
    // A letter shows too.
    Choose(QStringLiteral("HTML5 page skeleton"));
    // No HTML snippet begins with Z, so the list's own search by typed letter has no other entry
    // to jump to.
    QTest::keyClick(library->lstProcedures, Qt::Key_Z);
    EXPECT_TRUE(Output().PrintedText().contains(QLatin1String("Name: HTML5 page skeleton\n")));
}
