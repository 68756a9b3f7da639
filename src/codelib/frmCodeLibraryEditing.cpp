// The "Modify" tab: the current snippet's name, date, author, type and code, written back by Update;
// new snippets made by Add; and the switching between the window's two tabs.
#include "codelib/frmCodeLibrary.h"

#include "codelib/FlagScope.h"
#include "codelib/SnippetText.h"
#include "codelib/TabbedDialog.h"
#include "components/data/DataEngine.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kSearchTab = 0;
constexpr int kModifyTab = 1;
// What an author or type field holds when no entry was chosen.
constexpr int kNone = -1;

DataValue ValueOf(const QString& text) {
    return DataValue(text.toStdString());
}

}  // namespace

// Leaving "Modify" writes its changes without asking; the index comes back on "Search".
void frmCodeLibrary::SSTab1_Click() {
    if (SSTab1->Tab() == kModifyTab) {
        FillPropertiesTab();
        return;
    }
    if (SSTab1->Tab() == kSearchTab) {
        if (!cmdUpdate->isHidden()) Update();
        ShowIndex();
    }
}

// Loads the tab from the current snippet; with no snippet chosen the tab keeps what it showed.
void frmCodeLibrary::FillPropertiesTab() {
    if (!SelectedEntry()) return;
    {
        const WaitPointer wait(mPlatform, this);
        const FlagScope filling(mFilling);
        DataFields& fields = mQ_Procedures->Fields();
        txtName->setText(SnippetText::Text(fields.Item("Name").Value()));
        FillListFromQuery(cboauthors2, "select * from authors order by name", "name", "id");
        SelectComboItem(cboauthors2, fields.Item("AuthorsID").Value());
        FillListFromQuery(cboSnippetTypes2, "select * from SnippetTypes order by name", "name", "id");
        SelectComboItem(cboSnippetTypes2, fields.Item("SnippetTypesID").Value());
        mFilledCode = SnippetText::Text(fields.Item("CodeText").Value());
        txtWindow->setPlainText(SnippetText::ForEditing(mFilledCode));
        txtDate->setText(SnippetText::Text(fields.Item("Date").Value()));
    }
    fraProperties->setVisible(true);
    cmdUpdate->setVisible(false);
}

void frmCodeLibrary::SelectComboItem(QComboBox* combo, const DataValue& value) {
    try {
        const int32_t wanted = SnippetText::WholeNumber(value);
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toInt() == wanted) {
                combo->setCurrentIndex(i);
                return;
            }
        }
        combo->setCurrentIndex(-1);
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}

void frmCodeLibrary::SelectListEntryByName(const QString& name) {
    const QString wanted = name.toUpper();
    for (int i = 0; i < lstProcedures->count(); ++i) {
        if (lstProcedures->item(i)->text().toUpper() == wanted) {
            SetListIndex(lstProcedures, i);
            return;
        }
    }
}

void frmCodeLibrary::ShowUpdate() {
    cmdUpdate->setVisible(true);
}

// Asks about changes not yet written and writes them on Yes; No lets them go, so that they cannot be
// written later over another snippet. Cancel (Escape, the close box) keeps them, unwritten, and the
// window as it is. Answers whether what was asked for may go on.
bool frmCodeLibrary::OfferUpdate() {
    if (cmdUpdate->isHidden()) return true;
    switch (mPlatform.MsgBox(this, QStringLiteral("Would you like to update any previous changes?"),
                             MsgButtons::YesNoCancel, MsgIcon::Question, QStringLiteral("Update Changes?"))) {
    case MsgAnswer::Yes:
        return Update();
    case MsgAnswer::No:
        cmdUpdate->setVisible(false);
        return true;
    default:
        return false;
    }
}

void frmCodeLibrary::cmdAdd_Click() {
    if (!OfferUpdate()) return;
    const InputAnswer answer = mPlatform.InputBox(
        this, QStringLiteral("What is the name of the new code snippet?"), QStringLiteral("Name"), QString());
    if (!answer.accepted || answer.text.isEmpty()) return;
    try {
        AddSnippet(answer.text);
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}

// A name that is taken chooses that snippet; a new one makes a row, filed under the browser's filters.
// Either way the name joins the list and is selected there.
void frmCodeLibrary::AddSnippet(const QString& name) {
    const std::string typed = name.toStdString();
    if (mQ_Procedures->Find("name", DataValue(typed)))
        mProcedureID = SnippetText::WholeNumber(mQ_Procedures->Fields().Item("Id").Value());
    else
        NumberNewSnippet(typed);
    auto* entry = new QListWidgetItem(SnippetText::TrimBlanks(name));
    entry->setData(Qt::UserRole, mQ_Procedures->RecordNumber());
    {
        const QSignalBlocker quiet(lstProcedures);
        lstProcedures->addItem(entry);
    }
    SelectListEntryByName(name);
}

void frmCodeLibrary::NumberNewSnippet(const std::string& name) {
    DataEngine& query = *mQ_Procedures;
    query.MoveLast(0);
    const int64_t last = SnippetText::WholeNumber(query.Fields().Item("ID").Value());
    mProcedureID = SnippetText::WholeNumber(DataValue(last + 1));
    query.AddNew();
    DataFields& fields = query.Fields();
    fields.Item("id").SetValue(int64_t{mProcedureID});
    fields.Item("name").SetValue(name);
    fields.Item("Date").SetValue(mToday().toString(QStringLiteral("MM/dd/yyyy")).toStdString());
    fields.Item("AuthorsID").SetValue(int64_t{SelectedItemData(cboauthors, kNone)});
    fields.Item("SnippetTypesid").SetValue(int64_t{SelectedItemData(cboSnippetTypes, kNone)});
    query.Update();
    query.Refresh();
    // Another writer may have taken the ID meanwhile; the row keeps the one it was stored with.
    mProcedureID = SnippetText::WholeNumber(fields.Item("ID").Value());
}

// Writes the tab to the current snippet. The changes stay marked unless they were written, so a
// failed write never passes for a saved one. Answers whether they were written.
bool frmCodeLibrary::Update() {
    const WaitPointer wait(mPlatform, this);
    try {
        if (SnippetText::WholeNumber(mQ_Procedures->Fields().Item("Id").Value()) != mProcedureID) {
            mPlatform.ShowFailure(this, QStringLiteral("Procedures Query is not on the correct record."));
            return false;
        }
        WriteProperties();
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
        return false;
    }
    cmdUpdate->setVisible(false);
    return true;
}

void frmCodeLibrary::WriteProperties() {
    DataFields& fields = mQ_Procedures->Fields();
    fields.Item("Name").SetValue(ValueOf(txtName->text()));
    fields.Item("CodeText").SetValue(ValueOf(SnippetText::ForStore(txtWindow->toPlainText(), mFilledCode)));
    fields.Item("Date").SetValue(ValueOf(txtDate->text()));
    fields.Item("AuthorsID").SetValue(int64_t{SelectedItemData(cboauthors2, kNone)});
    fields.Item("SnippetTypesid").SetValue(int64_t{SelectedItemData(cboSnippetTypes2, kNone)});
    mQ_Procedures->Update();
}

// Enter completes the name from the entry chosen in the list when the typed text begins it.
void frmCodeLibrary::txtName_KeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    QListWidgetItem* entry = SelectedEntry();
    if (!entry) return;
    const QString typed = txtName->text();
    if (entry->text().left(typed.size()).toUpper() == typed.toUpper()) txtName->setText(entry->text());
    SelectListEntryByName(txtName->text());
}
