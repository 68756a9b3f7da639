#pragma once
// The Code Library: a window of its own in which the user keeps code snippets, each filed under an
// author and a snippet type, in three tables of a data folder. The "Search" tab picks a snippet and
// shows it; the "Modify" tab edits the current one. The window owns its four engine objects and shares
// nothing with the main window.
#include "codelib/LibraryFolder.h"
#include "platform/Twips.h"

#include <QDate>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class DataEngine;
class DataValue;
class PictureBox;
class Platform;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class TabbedDialog;

// A closed window deletes itself.
class frmCodeLibrary : public QWidget {
    Q_OBJECT
public:
    // today: the date new snippets are filed with.
    frmCodeLibrary(Platform& platform, const LibraryPlaces& places, std::function<QDate()> today = {},
                   QWidget* parent = nullptr);
    ~frmCodeLibrary() override;

    const QString& DataFolder() const { return mDataFolder; }
    bool IsClosed() const { return mClosed; }
    const QString& CodeText() const { return mCodeText; }
    // Twips to this window's pixels and back.
    int Px(float twips) const { return TwipsToPixels(*this, twips); }
    float Twips(int pixels) const { return PixelsToTwips(*this, pixels); }

    // --- the "Search" tab: the index of snippets ---
    TabbedDialog* SSTab1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lblAuthor = nullptr;
    QComboBox* cboauthors = nullptr;
    QLabel* lblType = nullptr;
    QComboBox* cboSnippetTypes = nullptr;
    QLabel* lblList = nullptr;
    QListWidget* lstProcedures = nullptr;
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdAdd = nullptr;
    // --- the "Search" tab: the snippet shown ---
    QGroupBox* Frame2 = nullptr;
    PictureBox* pctcontainer = nullptr;
    PictureBox* pctOutput = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QPushButton* cmdCpyToClpBrd = nullptr;
    // --- the "Modify" tab ---
    QWidget* fraProperties = nullptr;
    TabbedDialog* SSTab2 = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* txtDate = nullptr;
    QLabel* lblAuthor2 = nullptr;
    QComboBox* cboauthors2 = nullptr;
    QLabel* lblType2 = nullptr;
    QComboBox* cboSnippetTypes2 = nullptr;
    QPlainTextEdit* txtWindow = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- controls and events (frmCodeLibrary.cpp) ---
    void CreateControls();
    void CreateIndexFrame(QWidget* page);
    void CreateEntryFrame(QWidget* page);
    void CreatePropertiesTab(QWidget* page);
    void ConnectEvents();
    void ConnectEditingEvents();
    // Runs a handler; a failure it raises is shown with its description, never a crash.
    void Guarded(const std::function<void()>& handler);
    template <class Signal, class Sender>
    void On(Sender* sender, Signal signal, void (frmCodeLibrary::*handler)());
    QGroupBox* MakeFrame(QWidget* parent, const QString& caption);
    QLabel* MakeLabel(QWidget* parent, const QString& caption, float left, float top, float width);
    void Place(QWidget* control, float left, float top, float width, float height);
    // A new control of that kind in parent, placed in twips.
    template <class Control> Control* Make(QWidget* parent, float left, float top, float width, float height);

    // --- storage and setup (frmCodeLibrarySetup.cpp) ---
    void Initialize();
    void Load();
    void Unload();
    void NewDbSetup();
    void CreateMissingTables();
    bool TableExists(const char* table) const;
    void OpenQueries();
    void OpenProceduresQuery();
    std::unique_ptr<DataEngine> OpenLookup(const char* sql, const char* failure);
    bool RunQuery(DataEngine& engine, const std::string& sql);

    // --- the browser (frmCodeLibraryBrowser.cpp) ---
    void FillFilterCombos();
    void FillListFromQuery(QComboBox* control, const std::string& sql, const char* textColumn,
                           const char* dataColumn);
    int SetListIndex(QWidget* control, int index);
    void FillProcedureList();
    void AddProcedureEntries();
    void ShowEntry();
    void ShowIndex();
    void ExpandFrame(QGroupBox* frame);
    void CollapseFrame(QGroupBox* frame);
    void SetFrameHeights(QGroupBox* frame, float from, float to);
    void SetFrameHeight(QGroupBox* frame, float twips);
    QListWidgetItem* SelectedEntry() const;
    static int32_t SelectedItemData(const QComboBox* combo, int32_t none);
    void cboauthors_Click();
    void cboSnippetTypes_Click();
    void lstProcedures_Click();
    void lstProcedures_DblClick();
    void Frame1_Click() { ShowIndex(); }

    // --- the display pane (frmCodeLibraryDisplay.cpp) ---
    void cmdShow_Click();
    void lstProcedures_KeyPress() { cmdShow_Click(); }
    void ShowSnippet();
    void PrintHeader(const QString& label, const QString& value);
    float MeasureTextWidth(const PictureBox& surface, const QString& text) const;
    void SizeOutput();
    QString AuthorName(int32_t id);
    QString SnippetTypeName(int32_t id);
    static QString LookUpName(DataEngine& query, int32_t id);
    void VScroll1_Change();
    void HScroll1_Change();
    void pctOutput_KeyDown(int key);
    void cmdCpyToClpBrd_Click();

    // --- editing (frmCodeLibraryEditing.cpp) ---
    void SSTab1_Click();
    void FillPropertiesTab();
    void SelectComboItem(QComboBox* combo, const DataValue& value);
    void SelectListEntryByName(const QString& name);
    void cmdAdd_Click();
    void AddSnippet(const QString& name);
    void NumberNewSnippet(const std::string& name);
    bool Update();
    void WriteProperties();
    void cmdUpdate_Click() { Update(); }
    void txtName_KeyPress(int key);
    void ShowUpdate();
    bool OfferUpdate();

    Platform& mPlatform;
    LibraryPlaces mPlaces;
    std::function<QDate()> mToday;
    QString mDataFolder;
    std::unique_ptr<DataEngine> mDataEngine;
    std::unique_ptr<DataEngine> mQ_Authors;
    std::unique_ptr<DataEngine> mQ_SnippetTypes;
    std::unique_ptr<DataEngine> mQ_Procedures;
    bool mFilling = false;
    int32_t mProcedureID = 0;
    QString mCodeText;
    QString mFilledCode;  // the code text as the Modify tab was filled with it
    bool mUnloaded = false;
    bool mCentred = false;
    int mHandlersRunning = 0;
    bool mClosed = false;
};
