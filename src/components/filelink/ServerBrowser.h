#pragma once
// The server file browser: the folder's path, Up, Refresh, its folders (first) and the files that match
// the chosen filter, and in save mode the name to save under. Enter or a double click opens a folder or
// chooses a file; a symbolic link shows as one and opens what it points to. A path typed in the path line
// opens a folder, or acts on a file as choosing it in the list would. Saving over a file asks first.
// Listing runs through the platform's RunWork; a listing that fails is reported and the browser stays where
// it was.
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

// The entries of a server folder ("/htdocs/"); raises a Failure when they cannot be had, or when progress
// answers false (the user pressed Cancel).
using FolderLister =
    std::function<std::vector<RemoteEntry>(const std::string& folder, const TransferProgress& progress)>;
// Fills in what a link whose entry does not know its target points to (RemoteSession::LookThrough).
using LinkLooker = std::function<void(const std::string& path, RemoteEntry& link)>;

class ServerBrowser : public QDialog {
public:
    // serverName ("ftp://anna@example.org") names the server in the title and the progress window.
    ServerBrowser(Platform& platform, const QString& serverName, FolderLister list,
                  const BrowseRequest& request, QWidget* owner, LinkLooker lookThrough = {});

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
    // One listing's outcome: entries, or the failure's description (empty when the user stopped it).
    struct Listing {
        bool listed = false;
        std::vector<RemoteEntry> entries;
        QString failure;
    };

    void BuildWidgets(const BrowseRequest& request);
    Listing List(const std::string& folder);
    // Reports failure (none: the user stopped the listing) and puts the shown folder back in the path line.
    void Refuse(const QString& failure);
    void Show(const std::string& folder, std::vector<RemoteEntry> entries);
    // Enter in the path line: a folder is shown, a file is opened or saved over.
    void GoTo(const std::string& typed);
    // Save mode: the file of that name the shown folder already has, if any.
    const RemoteEntry* Existing(const std::string& name) const;
    void ShowEntries();
    void Activate(QTreeWidgetItem* item);
    // Asks the server what the link in item points to, when its entry does not know yet; false when that
    // failed (reported) or the user stopped it.
    bool LookThrough(QTreeWidgetItem* item);
    // The row's name, icon, size and tip as entry says.
    void Fill(QTreeWidgetItem* item, const RemoteEntry& entry);
    void Selected(QTreeWidgetItem* item);
    void UpdateOk();
    void Up();
    void Choose();
    void Refresh();

    Platform& mPlatform;
    QString mServerName;
    FolderLister mList;
    LinkLooker mLookThrough;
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
