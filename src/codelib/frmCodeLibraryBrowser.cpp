// The "Search" tab's index: the author and type filters, the list of snippets filed under them, the
// delete on double-click, and the frames that take turns at the tab's space.
#include "codelib/frmCodeLibrary.h"

#include "codelib/FlagScope.h"
#include "codelib/SnippetText.h"
#include "components/data/DataEngine.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>

namespace {

constexpr int kAnimationSteps = 10;
constexpr int kYieldsPerStep = 15;
constexpr float kCollapsed = 0.07f;

}  // namespace

void frmCodeLibrary::FillFilterCombos() {
    FlagScope filling(mFilling);
    FillListFromQuery(cboauthors, "select * from authors", "name", "id");
    FillListFromQuery(cboSnippetTypes, "select * from SnippetTypes", "name", "id");
    SetListIndex(cboauthors, 0);
    SetListIndex(cboSnippetTypes, 0);
}

// Filling raises no Click: the control ends with no entry selected, as a cleared list does.
void frmCodeLibrary::FillListFromQuery(QComboBox* control, const std::string& sql, const char* textColumn,
                                       const char* dataColumn) {
    const QSignalBlocker quiet(control);
    control->clear();
    if (RunQuery(*mDataEngine, sql)) {
        DataFields& fields = mDataEngine->Fields();
        const int32_t text = fields.IndexOf(textColumn);
        const int32_t data = *dataColumn ? fields.IndexOf(dataColumn) : -1;
        for (; !mDataEngine->Eof(); mDataEngine->MoveNext(0)) {
            control->addItem(SnippetText::TrimBlanks(SnippetText::Text(fields.Item(text).Value())));
            if (data >= 0)
                control->setItemData(control->count() - 1,
                                     SnippetText::WholeNumber(fields.Item(data).Value()));
        }
    }
    control->setCurrentIndex(-1);
    mDataEngine->Close();
}

int frmCodeLibrary::SetListIndex(QWidget* control, int index) {
    if (auto* list = qobject_cast<QListWidget*>(control)) {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(index);
        return list->currentRow();
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
        return combo->currentIndex();
    }
    mPlatform.MsgBox(this, QStringLiteral("SetListIndex function does not work with the supplied control."),
                     MsgButtons::OK, MsgIcon::Information, Platform::AppTitle());
    return 0;
}

int32_t frmCodeLibrary::SelectedItemData(const QComboBox* combo, int32_t none) {
    return combo->currentIndex() < 0 ? none : combo->currentData().toInt();
}

QListWidgetItem* frmCodeLibrary::SelectedEntry() const {
    QListWidgetItem* item = lstProcedures->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

// A failure leaves the entries found so far.
void frmCodeLibrary::FillProcedureList() {
    const WaitPointer wait(mPlatform, this);
    {
        const QSignalBlocker quiet(lstProcedures);
        lstProcedures->clear();
    }
    try {
        AddProcedureEntries();
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}

// The snippets of the chosen type and author are the rows of their group of the split query.
void frmCodeLibrary::AddProcedureEntries() {
    const int32_t typeId = SelectedItemData(cboSnippetTypes, 0);
    const int32_t authorId = SelectedItemData(cboauthors, 0);
    DataEngine& query = *mQ_Procedures;
    DataFields& fields = query.Fields();
    for (query.FirstSplit(); !query.EndOfSplits(); query.NextSplit()) {
        if (SnippetText::WholeNumber(fields.Item("SnippetTypesID").Value()) != typeId ||
            SnippetText::WholeNumber(fields.Item("AuthorsID").Value()) != authorId)
            continue;
        for (query.MoveFirst(0); !query.Eof(); query.MoveNext(0)) {
            auto* entry =
                new QListWidgetItem(SnippetText::TrimBlanks(SnippetText::Text(fields.Item("name").Value())));
            entry->setData(Qt::UserRole, query.Position());
            const QSignalBlocker quiet(lstProcedures);
            lstProcedures->addItem(entry);
        }
        return;
    }
}

void frmCodeLibrary::cboauthors_Click() {
    if (!mFilling) FillProcedureList();
}

void frmCodeLibrary::cboSnippetTypes_Click() {
    if (!mFilling) FillProcedureList();
}

// The list keeps each snippet's locator, which finds its row again whatever its name.
void frmCodeLibrary::lstProcedures_Click() {
    FlagScope filling(mFilling);
    QListWidgetItem* entry = SelectedEntry();
    if (!entry) {
        mQ_Procedures->MoveTo(0, 0);
        mProcedureID = 0;
        return;
    }
    mQ_Procedures->MoveTo(entry->data(Qt::UserRole).toInt(), 0);
    mProcedureID = SnippetText::WholeNumber(mQ_Procedures->Fields().Item("Id").Value());
}

// The entry's own row goes, found by its locator: another snippet of the same name stays.
void frmCodeLibrary::lstProcedures_DblClick() {
    QListWidgetItem* entry = SelectedEntry();
    if (!entry) return;
    const QString name = entry->text();
    const int32_t locator = entry->data(Qt::UserRole).toInt();
    if (mPlatform.MsgBox(this, QStringLiteral("Are you sure you want to delete '%1'").arg(name),
                         MsgButtons::YesNo, MsgIcon::Question, Platform::AppTitle()) != MsgAnswer::Yes)
        return;
    mQ_Procedures->MoveTo(locator, 0);
    if (!mQ_Procedures->Delete()) return;
    FillFilterCombos();
    FillProcedureList();
}

void frmCodeLibrary::ShowEntry() {
    CollapseFrame(Frame1);
    Frame2->setVisible(true);
    ExpandFrame(Frame2);
}

void frmCodeLibrary::ShowIndex() {
    CollapseFrame(Frame2);
    Frame2->setVisible(false);
    ExpandFrame(Frame1);
}

void frmCodeLibrary::SetFrameHeight(QGroupBox* frame, float twips) {
    frame->resize(frame->width(), Px(twips));
}

// Grows the frame from its height to its full height in ten steps.
void frmCodeLibrary::ExpandFrame(QGroupBox* frame) {
    const float full = frame->property("Tag").toString().toFloat();
    const float height = Twips(frame->height());
    if (full < height) return;
    SetFrameHeights(frame, height, full);
    SetFrameHeight(frame, full);
}

// Shrinks the frame from its full height, wherever it stands, to its caption strip.
void frmCodeLibrary::CollapseFrame(QGroupBox* frame) {
    const float full = frame->property("Tag").toString().toFloat();
    SetFrameHeights(frame, full, kCollapsed * full);
}

// The steps of an animation, each after letting the window work: its pace is that of the event loop.
void frmCodeLibrary::SetFrameHeights(QGroupBox* frame, float from, float to) {
    const float step = (to - from) / kAnimationSteps;
    for (int i = 1; i <= kAnimationSteps; ++i) {
        for (int yield = 0; yield < kYieldsPerStep; ++yield)
            mPlatform.DoEvents();
        SetFrameHeight(frame, from + static_cast<float>(i) * step);
    }
}
