/*
 * Lets the user walk through a server's folders and pick a file to open or a name to save under.
 * Folder changes go through List, which runs the lister with a progress window, and then Show,
 * which replaces the folder and its entries together; a failed or cancelled listing leaves the old
 * folder in place. ShowEntries draws the rows from those entries, and Choose or GoTo sets the
 * chosen path and closes the dialog. The constructor lists nothing, so the owner calls ShowFolder
 * before exec.
 */
#include "components/filelink/ServerBrowser.h"

#include "components/base/Failure.h"
#include "components/filelink/RemoteEntryText.h"
#include "platform/Platform.h"
#include "platform/TransferRunner.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
enum Column { NameColumn, SizeColumn, ModifiedColumn };
constexpr int kIsFolderRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;  // the entry's own name: a link's row shows more

bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Folders carry a trailing "/" throughout, so a path is simply folder + name: "/www" becomes
// "/www/", and an empty string becomes "/".
std::string AsFolder(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string NameOf(const QTreeWidgetItem* item) {
    return item->data(NameColumn, kNameRole).toString().toStdString();
}

std::string ParentOf(const std::string& folder) {
    // The search starts before the trailing "/", so "/a/b/" is cut at index 2 and gives "/a/". For
    // "/" it starts at 0 and gives "/" again.
    const size_t cut = folder.rfind('/', folder.size() >= 2 ? folder.size() - 2 : 0);
    return cut == std::string::npos ? "/" : folder.substr(0, cut + 1);
}

// Folders first, then files, each by name regardless of case.
bool ShownBefore(const RemoteEntry& a, const RemoteEntry& b) {
    if (a.isFolder != b.isFolder) return a.isFolder;
    const int byName =
        QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive);
    // Names that differ only in case, such as "A.php" and "a.php", fall back to an exact
    // comparison, so their order is the same on each redraw.
    return byName != 0 ? byName < 0 : a.name < b.name;
}
}  // namespace

ServerBrowser::ServerBrowser(Platform& platform, const QString& serverName, FolderLister list,
                             const BrowseRequest& request, QWidget* owner, LinkLooker lookThrough)
    : QDialog(owner), mPlatform(platform), mServerName(serverName), mList(std::move(list)),
      mLookThrough(std::move(lookThrough)), mSave(request.save),
      mFolder(AsFolder(request.folder.empty() ? "/" : request.folder)) {
    setObjectName(QStringLiteral("serverBrowser"));
    setWindowTitle((mSave ? QStringLiteral("Save to %1") : QStringLiteral("Open from %1")).arg(serverName));
    BuildWidgets(request);
    resize(620, 440);
}

void ServerBrowser::BuildWidgets(const BrowseRequest& request) {
    mPath = new QLineEdit(QString::fromStdString(mFolder), this);
    mPath->setObjectName(QStringLiteral("path"));
    mPath->installEventFilter(this);
    mUp = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogToParent), QStringLiteral("&Up"), this);
    mUp->setObjectName(QStringLiteral("up"));
    auto* refresh =
        new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("&Refresh"), this);
    refresh->setObjectName(QStringLiteral("refresh"));
    // An auto-default button takes over as the dialog's default when it gets the focus. With that
    // off, Enter stays with Save or Open.
    for (QPushButton* b : {mUp, refresh})
        b->setAutoDefault(false);
    connect(mUp, &QPushButton::clicked, this, &ServerBrowser::Up);
    connect(refresh, &QPushButton::clicked, this, &ServerBrowser::Refresh);

    mFiles = new QTreeWidget(this);
    mFiles->setObjectName(QStringLiteral("files"));
    mFiles->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified")});
    mFiles->setRootIsDecorated(false);
    mFiles->setUniformRowHeights(true);
    mFiles->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    mFiles->header()->setStretchLastSection(false);
    mFiles->installEventFilter(this);
    connect(mFiles, &QTreeWidget::itemActivated, this, &ServerBrowser::Activate);
    connect(mFiles, &QTreeWidget::currentItemChanged, this, &ServerBrowser::Selected);

    mFilter = new QComboBox(this);
    mFilter->setObjectName(QStringLiteral("filter"));
    for (const auto& [description, patterns] : ParseFilter(QString::fromStdString(request.filter)))
        mFilter->addItem(description, patterns);
    // filterIndex counts from 1, so 2 selects row 1. An index out of range goes to the nearest
    // row, and the inner max keeps the bounds valid when there are no filters at all.
    mFilter->setCurrentIndex(std::clamp(request.filterIndex - 1, 0, std::max(0, mFilter->count() - 1)));
    // Connected only after the box is filled: adding the first item changes the index, and
    // ShowEntries would then reach UpdateOk before mOk is set.
    connect(mFilter, &QComboBox::currentIndexChanged, this, &ServerBrowser::ShowEntries);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    mOk = buttons->button(QDialogButtonBox::Ok);
    mOk->setObjectName(QStringLiteral("ok"));
    mOk->setText(mSave ? QStringLiteral("&Save") : QStringLiteral("&Open"));
    mOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &ServerBrowser::Choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (mSave && request.offerThisComputer) {
        QPushButton* local =
            buttons->addButton(QStringLiteral("Save on this &computer..."), QDialogButtonBox::ActionRole);
        local->setObjectName(QStringLiteral("thisComputer"));
        local->setAutoDefault(false);
        connect(local, &QPushButton::clicked, this, [this] {
            // The dialog is accepted without a chosen server path; the caller tells this case
            // apart by the flag.
            mThisComputer = true;
            accept();
        });
    }

    auto* top = new QHBoxLayout;
    top->addWidget(mPath, 1);
    top->addWidget(mUp);
    top->addWidget(refresh);
    auto* form = new QFormLayout;
    if (mSave) {
        // The name field is made in save mode only, and Choose, Selected, Activate and UpdateOk
        // take a null mName to mean opening.
        mName = new QLineEdit(QString::fromStdString(request.offeredName), this);
        mName->setObjectName(QStringLiteral("name"));
        connect(mName, &QLineEdit::textChanged, this, &ServerBrowser::UpdateOk);
        form->addRow(QStringLiteral("File &name:"), mName);
    }
    form->addRow(QStringLiteral("Files of &type:"), mFilter);
    mFilter->setVisible(mFilter->count() > 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mFiles, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    UpdateOk();
}

std::vector<std::pair<QString, QStringList>> ServerBrowser::ParseFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    std::vector<std::pair<QString, QStringList>> out;
    // Descriptions and pattern lists alternate: "PHP|*.php;*.inc|All|*.*" gives PHP with two
    // patterns and All with one. A last part without a partner is dropped, so an empty filter
    // gives no pairs.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';')))
            if (!p.trimmed().isEmpty()) patterns << p.trimmed();
        out.emplace_back(parts[i].trimmed(), patterns);
    }
    return out;
}

bool ServerBrowser::Matches(const QString& name, const QStringList& patterns) {
    for (const QString& pattern : patterns) {
        // "*.*" is the old way of saying "every file", names without a dot included.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) return true;
        // The wildcard must cover the whole name: "*.php" matches "Index.PHP" but not
        // "index.php.bak".
        if (QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive).match(name).hasMatch())
            return true;
    }
    return false;
}

// Has three outcomes: listed with entries, not listed with a failure text, or not listed with an
// empty text, which means the user cancelled. Callers rely on that last difference to stay silent.
ServerBrowser::Listing ServerBrowser::List(const std::string& folder) {
    // Until the browser itself is on screen, progress and messages belong to its parent window.
    QWidget* owner = isVisible() ? this : parentWidget();
    const QString label = QStringLiteral("Listing %1 on %2").arg(QString::fromStdString(folder), mServerName);
    Listing listing;
    try {
        std::vector<RemoteEntry> entries;  // filled off the window's thread, which may paint meanwhile
        mPlatform.RunWork(owner, label,
                          [&](const TransferProgress& progress) { entries = mList(folder, progress); });
        // Reached only when the work raised nothing, so a listing that broke off halfway never
        // hands over part of its entries.
        listing.entries = std::move(entries);
        listing.listed = true;
    } catch (const Cancelled&) {
        // stopped by the user: nothing to report
    } catch (const std::exception& e) {
        listing.failure = QString::fromStdString(e.what());
    } catch (...) {
        listing.failure = QStringLiteral("%1 could not be listed.").arg(QString::fromStdString(folder));
    }
    return listing;
}

// Puts the path line back to the folder still shown. An empty failure stands for a cancel and
// brings up no message.
void ServerBrowser::Refuse(const QString& failure) {
    if (!failure.isEmpty()) mPlatform.ShowFailure(isVisible() ? this : parentWidget(), failure);
    mPath->setText(QString::fromStdString(mFolder));
}

bool ServerBrowser::ShowFolder(const std::string& folder) {
    const std::string target = AsFolder(folder);
    // The listing comes before any change to the browser, so on failure the rows, the folder and
    // the path line still belong together.
    Listing listing = List(target);
    if (!listing.listed) {
        Refuse(listing.failure);
        return false;
    }
    Show(target, std::move(listing.entries));
    return true;
}

// Takes entries that are already loaded, so GoTo can show what it has just listed without asking
// the server twice. mEntries and mFolder must change together, because entry names are looked up
// and joined to paths through both.
void ServerBrowser::Show(const std::string& folder, std::vector<RemoteEntry> entries) {
    mEntries = std::move(entries);
    mFolder = folder;
    mPath->setText(QString::fromStdString(mFolder));
    mUp->setEnabled(mFolder != "/");
    ShowEntries();
    // Open leaves the new folder with nothing chosen and is disabled; the focus it had would land on
    // Cancel, where Enter cancels. The list is where the next choice is made.
    if (isVisible()) mFiles->setFocus();
}

// A path ending with "/" is a folder. Any other is tried as a folder first; when it cannot be listed as
// one, its own folder's listing says whether it is a file there.
void ServerBrowser::GoTo(const std::string& typed) {
    if (typed.empty()) return;
    // A relative path counts from the shown folder: "notes.php" typed in "/www/" becomes
    // "/www/notes.php".
    const std::string path = typed.front() == '/' ? typed : mFolder + typed;
    if (path.back() == '/') {
        ShowFolder(path);
        return;
    }
    Listing asFolder = List(path + '/');
    if (asFolder.listed) return Show(path + '/', std::move(asFolder.entries));
    // A cancel ends the whole attempt here instead of starting a second listing.
    if (asFolder.failure.isEmpty()) return Refuse({});
    // ParentOf skips the last character, hence the added "/": "/www/notes.php/" gives "/www/", and
    // cutting those five characters off the path leaves "notes.php".
    const std::string folder = ParentOf(path + '/');
    const std::string name = path.substr(folder.size());
    Listing around = List(folder);
    if (!around.listed) return Refuse(around.failure);
    const auto found = std::find_if(around.entries.begin(), around.entries.end(),
                                    [&](const RemoteEntry& e) { return e.name == name; });
    // A folder there that would not list: its own failure says why.
    if (found != around.entries.end() && found->isFolder) return Refuse(asFolder.failure);
    // Saving may make a new file; opening needs one that is there.
    if (found == around.entries.end() && !mSave)
        return Refuse(
            QStringLiteral("%1 does not exist on %2.").arg(QString::fromStdString(path), mServerName));
    // Shown before Choose runs, because Choose looks for an existing file of that name in the
    // entries of the shown folder.
    Show(folder, std::move(around.entries));
    if (!mSave) {
        // Choose would take the current row, and no row was picked for a typed path, so the path
        // is set directly.
        mChosen = folder + name;
        accept();
        return;
    }
    mName->setText(QString::fromStdString(name));
    Choose();
}

void ServerBrowser::ShowEntries() {
    // Sorts a copy and draws from memory, so a change of filter needs no new listing.
    std::vector<RemoteEntry> entries = mEntries;
    std::sort(entries.begin(), entries.end(), ShownBefore);
    const QStringList patterns = mFilter->currentData().toStringList();
    mFiles->clear();
    for (const RemoteEntry& e : entries) {
        const QString name = QString::fromStdString(e.name);
        if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
        // A link not yet followed may lead to a folder: it stays in sight whatever the filter.
        if (!e.isFolder && e.targetKnown && mFilter->count() > 0 && !Matches(name, patterns)) continue;
        Fill(new QTreeWidgetItem(mFiles), e);
    }
    mFiles->resizeColumnToContents(SizeColumn);
    mFiles->resizeColumnToContents(ModifiedColumn);
    // Clearing the rows also dropped the current one, so the button's state has to be worked out
    // again.
    UpdateOk();
}

// Used for new rows and again by LookThrough once a link has been followed, so it sets each icon,
// text and role that following a link can change.
void ServerBrowser::Fill(QTreeWidgetItem* item, const RemoteEntry& e) {
    const QString name = QString::fromStdString(e.name);
    item->setText(NameColumn, RemoteEntryText::Shown(e));
    item->setToolTip(NameColumn, RemoteEntryText::Tip(e));
    QStyle::StandardPixmap icon = e.isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon;
    if (e.isLink) icon = e.isFolder ? QStyle::SP_DirLinkIcon : QStyle::SP_FileLinkIcon;
    item->setIcon(NameColumn, style()->standardIcon(icon));
    item->setData(NameColumn, kIsFolderRole, e.isFolder);
    item->setData(NameColumn, kNameRole, name);
    // The size stays blank for folders and for links not yet followed, whose target's size is not
    // known.
    item->setText(SizeColumn, !e.isFolder && e.targetKnown ? TransferRunner::SizeText(e.size) : QString());
    item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    // A negative time means the server gave none, and the column stays empty.
    if (e.modified >= 0)
        item->setText(ModifiedColumn,
                      QDateTime::fromSecsSinceEpoch(e.modified).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

// Follows a link the first time it matters, so that listing a folder need not follow them all.
// False means the user cancelled or it failed, and callers then stop; an entry with nothing to
// follow answers true at once.
bool ServerBrowser::LookThrough(QTreeWidgetItem* item) {
    const std::string name = NameOf(item);
    const auto found = std::find_if(mEntries.begin(), mEntries.end(),
                                    [&](const RemoteEntry& e) { return e.name == name && !e.targetKnown; });
    if (found == mEntries.end() || !mLookThrough) return true;
    // The work fills a copy, so a failure or cancel halfway leaves the stored entry as it was and
    // the link can be tried again.
    RemoteEntry link = *found;
    const std::string path = mFolder + name;
    const QString label =
        QStringLiteral("Looking at %1 on %2").arg(QString::fromStdString(path), mServerName);
    try {
        mPlatform.RunWork(this, label, [&](const TransferProgress&) { mLookThrough(path, link); });
    } catch (const Cancelled&) {
        return false;
    } catch (const std::exception& e) {
        mPlatform.ShowFailure(this, QString::fromStdString(e.what()));
        return false;
    }
    *found = link;
    // Updates the row's folder role, which Activate and Choose read right after this call.
    Fill(item, link);
    return true;
}

void ServerBrowser::Activate(QTreeWidgetItem* item) {
    // The link is followed before the folder test below, since until then the row cannot tell
    // whether it leads to a folder. The item is null when Enter is pressed with no current row.
    if (!item || !LookThrough(item)) return;
    if (item->data(NameColumn, kIsFolderRole).toBool()) {
        ShowFolder(mFolder + NameOf(item));
        return;
    }
    if (mName) mName->setText(item->data(NameColumn, kNameRole).toString());
    Choose();
}

// In save mode a file picked in the list is the name to save under.
void ServerBrowser::Selected(QTreeWidgetItem* item) {
    // Moving onto a folder leaves the name as typed, so the user can look for a place without
    // losing it. The item is null when the list is cleared.
    if (mName && item && !item->data(NameColumn, kIsFolderRole).toBool())
        mName->setText(item->data(NameColumn, kNameRole).toString());
    UpdateOk();
}

void ServerBrowser::UpdateOk() {
    // Saving needs a name that is more than spaces; opening needs a current row.
    mOk->setEnabled(mName ? !mName->text().trimmed().isEmpty() : mFiles->currentItem() != nullptr);
}

void ServerBrowser::Up() {
    if (mFolder != "/") ShowFolder(ParentOf(mFolder));
}

void ServerBrowser::Refresh() {
    ShowFolder(mFolder);
}

void ServerBrowser::Choose() {
    if (!mName) {
        QTreeWidgetItem* item = mFiles->currentItem();
        if (!item || !LookThrough(item)) return;
        // Pressing Open on a folder goes into it and keeps the dialog open.
        if (item->data(NameColumn, kIsFolderRole).toBool()) return Activate(item);
        mChosen = mFolder + NameOf(item);
    } else {
        const std::string name = mName->text().trimmed().toStdString();
        if (name.empty()) return;
        const RemoteEntry* existing = Existing(name);
        // Anything but Yes returns to the name field with the dialog still open, so another name
        // can be typed.
        if (existing && mPlatform.MsgBox(this, RemoteEntryText::ReplaceQuestion(*existing), MsgButtons::YesNo,
                                         MsgIcon::Exclamation, Platform::AppTitle()) != MsgAnswer::Yes) {
            mName->setFocus();
            return;
        }
        // A name starting with "/" is taken as a full path; "a.php" in "/www/" becomes
        // "/www/a.php".
        mChosen = name.front() == '/' ? name : mFolder + name;
    }
    accept();
}

// The name must not be empty, which Choose checks first. The pointer leads into mEntries and holds
// only until the entries are replaced.
const RemoteEntry* ServerBrowser::Existing(const std::string& name) const {
    std::string own = name;
    if (name.front() == '/') {
        // A full path names a file of the shown folder only when it lies right in it.
        if (name.compare(0, mFolder.size(), mFolder) != 0) return nullptr;
        // In "/www/", the path "/www/a.php" is looked up as "a.php", while "/www/sub/a.php"
        // becomes "sub/a.php", which is no entry's name in this folder.
        own = name.substr(mFolder.size());
    }
    const auto found = std::find_if(mEntries.begin(), mEntries.end(),
                                    [&](const RemoteEntry& e) { return !e.isFolder && e.name == own; });
    return found == mEntries.end() ? nullptr : &*found;
}

// Enter in the list or the path line acts there, instead of pressing the dialog's default button.
bool ServerBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (!IsEnter(event)) return QDialog::eventFilter(watched, event);
    if (watched == mFiles) Activate(mFiles->currentItem());
    if (watched == mPath) GoTo(mPath->text().trimmed().toStdString());
    // The key is used up here; passed on, it could make the list activate the same row a second
    // time.
    return true;
}
