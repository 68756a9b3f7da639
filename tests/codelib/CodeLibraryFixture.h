#pragma once
// The Code Library opened from the main window's menu, over a data folder in a temporary program
// folder that holds the shipped snippet library, as a fresh installation does.
#include "MainWindowFixture.h"
#include "codelib/frmCodeLibrary.h"

#include <QPointer>

#include <map>
#include <string>
#include <vector>

class QListWidgetItem;
class TabbedDialog;

class CodeLibraryFixture : public MainWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the library through Tools > Code Library; answers the window.
    frmCodeLibrary* Open();
    // Closes the window as its close button does, and lets it go.
    void Close();
    void Reopen() {
        Close();
        Open();
    }

    // --- acting as the user ---
    QListWidgetItem* Entry(const QString& name, int occurrence = 0) const;
    void Choose(const QString& name, int occurrence = 0);
    void DoubleClick(const QString& name, int occurrence = 0);
    void ChooseFilters(const QString& author, const QString& type);
    void ClickTab(TabbedDialog* tabs, int tab);
    void KeyOn(QWidget* widget, Qt::Key key);
    QStringList ListedNames() const;

    // --- the tables on disk ---
    std::string Folder() const { return dir.path().toStdString(); }
    // Each row of a table, column name to value text.
    std::vector<std::map<std::string, std::string>> Rows(const std::string& table) const;
    std::map<std::string, std::string> Snippet(int id) const;
    // Adds a snippet to ProcedureLib as another program would; the window sees it when it reopens.
    void AddRow(int id, const std::string& name, int author, int type, const std::string& code);

    QPointer<frmCodeLibrary> library;
};
