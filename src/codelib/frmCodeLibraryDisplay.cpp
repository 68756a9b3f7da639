// The "Library Entry" frame: the chosen snippet drawn as text on a picture box that scrolls inside its
// viewport, and the copy of its code to the clipboard.
#include "codelib/frmCodeLibrary.h"

#include "codelib/OutputMetrics.h"
#include "codelib/PictureBox.h"
#include "codelib/SnippetText.h"
#include "components/data/DataEngine.h"
#include "platform/Platform.h"

#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

namespace {

const QColor kLabelColor(0, 0, 255);
const QColor kValueColor(0, 0, 0);
// Tall enough for a long snippet to be printed in full; cut back to what was printed right after.
constexpr float kPrintingHeight = 20;

// A scroll bar's value moved by one small step, kept between its ends.
void StepBar(QScrollBar* bar, int direction) {
    bar->setValue(std::clamp(bar->value() + direction * bar->singleStep(), bar->minimum(), bar->maximum()));
}

}  // namespace

void frmCodeLibrary::cmdShow_Click() {
    if (!SelectedEntry()) return;
    ShowSnippet();
    ShowEntry();
    pctOutput->setFocus();
}

// Draws the snippet on which the procedures query stands. A failure stops the drawing where it got to.
void frmCodeLibrary::ShowSnippet() {
    try {
        pctOutput->Cls();
        // A new snippet starts at the left edge, also when the horizontal bar is hidden and would not
        // move it back.
        pctOutput->SetLeft(0);
        pctOutput->SetHeight(kPrintingHeight);
        DataFields& fields = mQ_Procedures->Fields();
        PrintHeader(QStringLiteral("Author: "),
                    AuthorName(SnippetText::WholeNumber(fields.Item("AuthorsID").Value())));
        PrintHeader(QStringLiteral("Date: "), SnippetText::Text(fields.Item("Date").Value()));
        PrintHeader(QStringLiteral("Name: "),
                    SnippetText::TrimBlanks(SnippetText::Text(fields.Item("name").Value())));
        PrintHeader(QStringLiteral("Type: "),
                    SnippetTypeName(SnippetText::WholeNumber(fields.Item("SnippetTypesID").Value())));
        pctOutput->Print(QString());
        mCodeText = SnippetText::Text(fields.Item("CodeText").Value());
        pctOutput->SetWidth(std::max(MeasureTextWidth(*pctOutput, mCodeText), pctcontainer->ScaleWidth()));
        pctOutput->SetForeColor(kLabelColor);
        pctOutput->Print(QStringLiteral("Code:"));
        pctOutput->SetForeColor(kValueColor);
        pctOutput->Print(mCodeText);
        SizeOutput();
        HScroll1->setValue(HScroll1->minimum());
        VScroll1->setValue(VScroll1->minimum());
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}

void frmCodeLibrary::PrintHeader(const QString& label, const QString& value) {
    pctOutput->SetForeColor(kLabelColor);
    pctOutput->Print(label, false);
    pctOutput->SetForeColor(kValueColor);
    pctOutput->Print(value);
}

float frmCodeLibrary::MeasureTextWidth(const PictureBox& surface, const QString& text) const {
    return OutputMetrics::TextWidth(text, [&](const QString& line) { return surface.TextWidth(line); });
}

// Fits the surface's height to what was printed; a bar shows only where the surface overhangs.
void frmCodeLibrary::SizeOutput() {
    pctOutput->SetHeight(OutputMetrics::FittedHeight(pctcontainer->ScaleHeight(), pctOutput->CurrentY()));
    VScroll1->setVisible(pctOutput->Height() > pctcontainer->ScaleHeight());
    VScroll1->setValue(0);
    HScroll1->setVisible(pctOutput->Width() > pctcontainer->ScaleWidth());
}

QString frmCodeLibrary::AuthorName(int32_t id) {
    return LookUpName(*mQ_Authors, id);
}

QString frmCodeLibrary::SnippetTypeName(int32_t id) {
    return LookUpName(*mQ_SnippetTypes, id);
}

// The name of the row with that ID; empty when there is none.
QString frmCodeLibrary::LookUpName(DataEngine& query, int32_t id) {
    query.Find("ID", DataValue(int64_t{id}));
    if (query.Position() == 0) return {};
    return SnippetText::Text(query.Fields().Item("Name").Value());
}

void frmCodeLibrary::VScroll1_Change() {
    pctOutput->SetTop(OutputMetrics::ScrollOffset(pctcontainer->ScaleHeight(), pctOutput->Height(),
                                                  VScroll1->value(), VScroll1->maximum()));
    mPlatform.DoEvents();
}

void frmCodeLibrary::HScroll1_Change() {
    if (HScroll1->isHidden()) return;
    pctOutput->SetLeft(OutputMetrics::ScrollOffset(pctcontainer->ScaleWidth(), pctOutput->Width(),
                                                   HScroll1->value(), HScroll1->maximum()));
    mPlatform.DoEvents();
    pctOutput->setFocus();
}

// The arrow keys move the bars, hidden or not, by their small change.
void frmCodeLibrary::pctOutput_KeyDown(int key) {
    const struct {
        int key;
        QScrollBar* bar;
        int direction;
    } arrows[] = {{Qt::Key_Down, VScroll1, 1},
                  {Qt::Key_Up, VScroll1, -1},
                  {Qt::Key_Right, HScroll1, 1},
                  {Qt::Key_Left, HScroll1, -1}};
    for (const auto& arrow : arrows)
        if (arrow.key == key) StepBar(arrow.bar, arrow.direction);
}

void frmCodeLibrary::cmdCpyToClpBrd_Click() {
    mPlatform.SetClipboardText(mCodeText);
}
