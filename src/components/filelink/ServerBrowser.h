#pragma once
// The server file browser: the folder's path, Up, Refresh, its folders (first) and the files that match
// the chosen filter, and in save mode the name to save under. Enter or a double click opens a folder or
// chooses a file. Listing runs through the platform's RunWork; a listing that fails is reported and the
// browser stays where it was.
#include "components/filelink/ServerDialogs.h"
#include "components/remote/RemoteSession.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class Platform;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The entries of a server folder ("/htdocs/"); raises a Failure when they cannot be had.
using FolderLister = std::function<std::vector<RemoteEntry>(const std::string& folder)>;

class ServerBrowser : public QDialog {
public:
    // serverName ("ftp://anna@example.org") names the server in the title and the progress window.
    ServerBrowser(Platform& platform, const QString& serverName, FolderLister list,
                  const BrowseRequest& request, QWidget* owner);

    // Lists folder ("/a/b/") and shows it; false, with the failure reported, when it could not be listed.
    bool ShowFolder(const std::string& folder);
    const std::string& Folder() const { return mFolder; }
    // The chosen server path once the dialog was accepted.
    const std::string& Chosen() const { return mChosen; }
    // Whether the dialog was left through "Save on this computer...".
    bool ThisComputerChosen() const { return mThisComputer; }

    // "Desc|*.a;*.b|Desc2|*.c" as pairs of description and patterns.
    static std::vector<std::pair<QString, QStringList>> ParseFilter(const QString& filter);
    // Whether name matches one of the glob patterns, ignoring case; "*.*" matches every name.
    static bool Matches(const QString& name, const QStringList& patterns);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets(const BrowseRequest& request);
    void ShowEntries();
    void Activate(QTreeWidgetItem* item);
    void Selected(QTreeWidgetItem* item);
    void UpdateOk();
    void Up();
    void Choose();
    void Refresh();

    Platform& mPlatform;
    QString mServerName;
    FolderLister mList;
    bool mSave;
    std::string mFolder;
    std::string mChosen;
    bool mThisComputer = false;
    std::vector<RemoteEntry> mEntries;
    QLineEdit* mPath;
    QPushButton* mUp;
    QTreeWidget* mFiles;
    QComboBox* mFilter;
    QLineEdit* mName = nullptr;
    QPushButton* mOk;
};
