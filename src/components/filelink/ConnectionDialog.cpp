/*
 * Collects a server's address, login and site name in one form, filled beforehand from a saved
 * site or a given address. Choosing a site overwrites the fields through Fill; a change of
 * protocol runs ProtocolChanged, which adapts the port and the rows shown. Address reads the
 * widgets back, and Refresh, Answer and Profile build on it, so what was typed lives in the
 * widgets alone. Connect leads to accept, which looks for control characters, then settles whether
 * a changed site is saved, and closes the dialog if neither step objects.
 */
#include "components/filelink/ConnectionDialog.h"

#include "components/filelink/PasswordVault.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kNewSite = QStringLiteral("New site");

// Port 0 stands for "none given", so EffectivePort answers with the protocol's own port.
int DefaultPort(Protocol protocol) {
    ServerAddress address;
    address.protocol = protocol;
    address.port = 0;
    return address.EffectivePort();
}

// Words wrapped over as many lines as the width needs, held as a plain minimum height: Qt 6.4's form
// layout loses a row (squeezes it to nothing) once a row of height-for-width content is hidden and shown.
class WrappedNote : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // The height follows from the width just given. Setting a minimum height can cause another
        // resize, so an unchanged height is left alone and the exchange comes to rest.
        const int height = heightForWidth(width());
        if (height > 0 && height != minimumHeight()) setMinimumHeight(height);
    }
};

QLineEdit* NewLine(QWidget* parent, const char* name) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    return line;
}
}  // namespace

ConnectionDialog::ConnectionDialog(Platform& platform, SiteProfiles& profiles, PasswordVault& vault,
                                   const std::optional<ServerAddress>& last, QWidget* owner)
    : QDialog(owner), mPlatform(platform), mProfiles(profiles), mVault(vault) {
    setObjectName(QStringLiteral("connectionDialog"));
    setWindowTitle(QStringLiteral("Connect to a server"));
    // The order matters: BuildLayout places the widgets made here, and Prefill reaches mForm and
    // mConnect, which BuildLayout makes.
    BuildFields();
    BuildLayout();
    Prefill(last);
}

// Made in the order the Tab key visits them.
void ConnectionDialog::BuildFields() {
    mSite = new QComboBox(this);
    mSite->setObjectName(QStringLiteral("site"));
    mSite->addItem(kNewSite);
    // The name is stored as item data too, which is what ChooseSite and Prefill look up. The first
    // entry has no data, so a site saved as "New site" is still told apart from it.
    for (const SiteProfile& p : mProfiles.List())
        mSite->addItem(p.name, p.name);
    mProtocol = new QComboBox(this);
    mProtocol->setObjectName(QStringLiteral("protocol"));
    mProtocol->addItem(QStringLiteral("FTP"), int(Protocol::Ftp));
    mProtocol->addItem(QStringLiteral("FTPS — TLS required"), int(Protocol::Ftps));
    mProtocol->addItem(QStringLiteral("SFTP"), int(Protocol::Sftp));
    mFtpWarning = NewFtpWarning();
    mHost = NewLine(this, "host");
    mPort = NewLine(this, "port");
    // An empty field remains possible and reads as 0 in Address.
    mPort->setValidator(new QIntValidator(0, 65535, mPort));
    mPort->setMaximumWidth(80);
    mUser = NewLine(this, "user");
    mPassword = NewLine(this, "password");
    mPassword->setEchoMode(QLineEdit::Password);
    mKeyFile = NewLine(this, "keyFile");
    mKeyFile->setPlaceholderText(QStringLiteral("none: log in with the password"));
    mBrowseKey = new QPushButton(QStringLiteral("Browse…"), this);
    mBrowseKey->setObjectName(QStringLiteral("browseKey"));
    mBrowseKey->setAutoDefault(false);  // Enter connects, wherever the focus is
    mStartFolder = NewLine(this, "startFolder");
    mRemember = new QCheckBox(QStringLiteral("Re&member password"), this);
    mRemember->setObjectName(QStringLiteral("remember"));
    mKeychainNote =
        new QLabel(QStringLiteral("No keychain here: the password is kept until Penwick closes."), this);
    mKeychainNote->setObjectName(QStringLiteral("keychainNote"));
    mKeychainNote->setVisible(!mVault.KeychainAvailable());
    mSiteName = NewLine(this, "siteName");
    // Connected after the items are in: the first item added to an empty combo box changes its
    // current index, and ChooseSite would then fill fields that do not exist yet.
    connect(mSite, &QComboBox::currentIndexChanged, this, &ConnectionDialog::ChooseSite);
    connect(mProtocol, &QComboBox::currentIndexChanged, this, &ConnectionDialog::ProtocolChanged);
    connect(mBrowseKey, &QPushButton::clicked, this, &ConnectionDialog::BrowseKeyFile);
    for (QLineEdit* line : {mHost, mPort, mUser})
        connect(line, &QLineEdit::textChanged, this, &ConnectionDialog::Refresh);
}

void ConnectionDialog::BuildLayout() {
    auto* server = new QHBoxLayout;
    server->addWidget(mHost, 1);
    auto* portLabel = new QLabel(QStringLiteral("&Port:"), this);
    portLabel->setBuddy(mPort);
    server->addWidget(portLabel);
    server->addWidget(mPort);
    // A row whose field is a layout gets no buddy from the form: its label is made here.
    auto* hostLabel = new QLabel(QStringLiteral("&Host:"), this);
    hostLabel->setBuddy(mHost);
    // One widget around field and button, so that ProtocolChanged can hide the whole row by naming
    // it.
    mKeyRow = new QWidget(this);
    auto* key = new QHBoxLayout(mKeyRow);
    key->setContentsMargins(0, 0, 0, 0);
    key->addWidget(mKeyFile, 1);
    key->addWidget(mBrowseKey);
    // A row whose field holds two widgets gets no useful buddy from the form: Alt+K goes to the field.
    auto* keyLabel = new QLabel(QStringLiteral("Private &key:"), this);
    keyLabel->setBuddy(mKeyFile);
    mForm = new QFormLayout;
    mForm->addRow(QStringLiteral("&Site:"), mSite);
    mForm->addRow(QStringLiteral("P&rotocol:"), mProtocol);
    mForm->addRow(QString(), mFtpWarning);
    mForm->addRow(hostLabel, server);
    mForm->addRow(QStringLiteral("&User:"), mUser);
    mForm->addRow(QStringLiteral("Pass&word:"), mPassword);
    mForm->addRow(keyLabel, mKeyRow);
    mForm->addRow(QStringLiteral("Start &folder:"), mStartFolder);
    mForm->addRow(QString(), mRemember);
    mForm->addRow(QString(), mKeychainNote);
    mForm->addRow(QStringLiteral("Save as s&ite:"), mSiteName);

    auto* buttons = new QDialogButtonBox(this);
    mConnect = buttons->addButton(QStringLiteral("Connect"), QDialogButtonBox::AcceptRole);
    mConnect->setObjectName(QStringLiteral("connect"));
    mConnect->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // accept is virtual, so this runs ConnectionDialog::accept with its checks. Cancel goes
    // straight to reject and asks nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(mForm);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

// The warning under the protocol, for FTP only: an icon, the words, and the way over to FTPS.
QWidget* ConnectionDialog::NewFtpWarning() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("ftpWarning"));
    auto* icon = new QLabel(row);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new WrappedNote(
        QStringLiteral("FTP sends your password and files unencrypted; choose FTPS if the server offers it."),
        row);
    text->setObjectName(QStringLiteral("ftpWarningText"));
    text->setWordWrap(true);
    // Turning word wrap on also sets the height-for-width flag, so it is cleared afterwards;
    // WrappedNote's minimum height takes its place.
    QSizePolicy policy = text->sizePolicy();
    policy.setHeightForWidth(false);
    text->setSizePolicy(policy);
    auto* useFtps = new QPushButton(QStringLiteral("Use F&TPS"), row);
    useFtps->setObjectName(QStringLiteral("useFtps"));
    useFtps->setAutoDefault(false);  // Enter connects, wherever the focus is
    connect(useFtps, &QPushButton::clicked, this, &ConnectionDialog::UseFtps);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    layout->addWidget(useFtps, 0, Qt::AlignVCenter);
    return row;
}

// A given address wins over the site used last. If a saved site matches it, that site is chosen;
// if not, the address is shown as an unsaved one. With neither an address nor a last site, the
// fields stay empty.
void ConnectionDialog::Prefill(const std::optional<ServerAddress>& last) {
    std::optional<SiteProfile> site = last ? mProfiles.FindServer(*last) : mProfiles.LastUsed();
    if (!site && last) {
        SiteProfile unsaved;
        unsaved.address = *last;
        Fill(unsaved);
    } else if (site) {
        // findData gives -1 for a name not in the list, which becomes 0, the new-site entry. A
        // changed index has already filled the fields through ChooseSite; the call to Fill covers
        // an index that stayed where it was.
        mSite->setCurrentIndex(std::max(0, mSite->findData(site->name)));
        Fill(*site);
    }
    // Called outright because the combo box signals only a change: with FTP, its first entry,
    // nothing would have set the rows and the port placeholder.
    ProtocolChanged();
    // The focus goes to the first of these still empty. A site with host and user but no known
    // password starts in the password field; with all three filled, Enter connects at once.
    for (QLineEdit* line : {mHost, mUser, mPassword})
        if (line->text().isEmpty()) return line->setFocus();
    mConnect->setFocus();
}

void ConnectionDialog::ChooseSite(int index) {
    if (index <= 0) return Fill(SiteProfile());
    // A name the profiles no longer know leaves the fields as they are.
    if (const auto site = mProfiles.Find(mSite->itemData(index).toString())) Fill(*site);
}

void ConnectionDialog::Fill(const SiteProfile& profile) {
    const ServerAddress& a = profile.address;
    // The protocol goes first, since changing it runs ProtocolChanged at once, and that may
    // rewrite the port. Were the port set before it, an SFTP site on port 21 could be taken for
    // one on FTP's own port and moved to 22.
    mProtocol->setCurrentIndex(mProtocol->findData(int(a.protocol)));
    mHost->setText(QString::fromStdString(a.host));
    mPort->setText(a.port > 0 ? QString::number(a.port) : QString());
    mUser->setText(QString::fromStdString(a.user));
    mKeyFile->setText(profile.privateKeyFile);
    mStartFolder->setText(QString::fromStdString(a.startFolder.empty() ? "/" : a.startFolder));
    mRemember->setChecked(profile.rememberPassword);
    mSiteName->setText(profile.name);
    // Looked up by the profile's address, and not at all without a host. When nothing is found the
    // field is cleared, so the password of the site shown before does not stay behind.
    const std::optional<Credentials> known = a.host.empty() ? std::nullopt : mVault.Find(a.Key());
    mPassword->setText(
        known ? QString::fromUtf8(known->password.c_str(), static_cast<qsizetype>(known->password.size()))
              : QString());
    Refresh();
}

void ConnectionDialog::ProtocolChanged() {
    // The combo box already holds the new protocol while mShownProtocol still holds the old one,
    // so it may be updated only after the port is compared. From FTP to SFTP, "21" becomes "22",
    // but "2121" stays, and so does an empty field.
    const Protocol protocol = Address().protocol;
    // A port typed as the old protocol's own becomes the new one's.
    if (mPort->text() == QString::number(DefaultPort(mShownProtocol)))
        mPort->setText(QString::number(DefaultPort(protocol)));
    mShownProtocol = protocol;
    mForm->setRowVisible(mKeyRow, protocol == Protocol::Sftp);
    mForm->setRowVisible(mFtpWarning, protocol == Protocol::Ftp);
    mPort->setPlaceholderText(QString::number(DefaultPort(protocol)));
    Refresh();
    FitHeight();
}

// Rows come and go with the protocol: the dialog keeps its width and takes the height its rows need, with
// no gap left where a row was.
void ConnectionDialog::FitHeight() {
    if (!isVisible()) return;
    // Once the layout has taken in the rows shown and hidden; measured before, a row can be squeezed away.
    QMetaObject::invokeMethod(
        this,
        [this] {
            layout()->activate();
            // heightForWidth gives -1 when the layout does not depend on width; the size hint then
            // decides.
            resize(width(), std::max(heightForWidth(width()), sizeHint().height()));
        },
        Qt::QueuedConnection);
}

void ConnectionDialog::UseFtps() {
    mProtocol->setCurrentIndex(mProtocol->findData(int(Protocol::Ftps)));
    // The index change has just hidden the warning row along with the clicked button, so the focus
    // needs a new place.
    mProtocol->setFocus();
}

void ConnectionDialog::BrowseKeyFile() {
    FileDialogRequest request;
    request.title = QStringLiteral("Private key file");
    request.filter = QStringLiteral("All Files|*");
    request.fileName =
        mKeyFile->text().isEmpty() ? QDir::home().filePath(QStringLiteral(".ssh")) : mKeyFile->text();
    const QString path = mPlatform.FileDialog(this, request);
    // An empty path means no file was chosen, and the field keeps its text.
    if (!path.isEmpty()) mKeyFile->setText(QDir::toNativeSeparators(path));
}

// The name the site is saved under when none is typed, and whether there is anything to connect to.
void ConnectionDialog::Refresh() {
    const ServerAddress address = Address();
    // More than a hint: Profile takes this text as the site's name when none is typed.
    mSiteName->setPlaceholderText(address.host.empty() ? QString()
                                                       : QString::fromStdString(address.Display()));
    mConnect->setEnabled(!address.host.empty());
}

ServerAddress ConnectionDialog::Address() const {
    ServerAddress a;
    a.protocol = static_cast<Protocol>(mProtocol->currentData().toInt());
    a.host = mHost->text().trimmed().toStdString();
    // Empty text gives 0, which leaves the port to the protocol.
    a.port = mPort->text().toInt();
    a.user = mUser->text().trimmed().toStdString();
    const QString folder = mStartFolder->text().trimmed();
    a.startFolder = folder.isEmpty() ? "/" : folder.toStdString();
    return a;
}

ConnectAnswer ConnectionDialog::Answer() const {
    ConnectAnswer answer;
    answer.address = Address();
    // Not trimmed, unlike host and user, because a space at either end may belong to the password.
    // The bytes are zeroed only after the assignment has read them.
    QByteArray password = mPassword->text().toUtf8();
    answer.credentials.password = std::string_view(password.constData(), password.size());
    password.fill('\0');
    // The key field keeps its text while its row is hidden, so a key typed under SFTP must be left
    // out once another protocol is chosen.
    if (answer.address.protocol == Protocol::Sftp && !mKeyFile->text().trimmed().isEmpty()) {
        answer.credentials.privateKeyFile = mKeyFile->text().trimmed().toStdString();
        // The key's public half, where ssh-keygen puts it; some servers need it offered too.
        const QString pub = mKeyFile->text().trimmed() + QStringLiteral(".pub");
        if (QFileInfo::exists(pub)) answer.credentials.publicKeyFile = pub.toStdString();
    }
    answer.rememberPassword = mRemember->isChecked();
    return answer;
}

void ConnectionDialog::accept() {
    if (RefuseControlCharacters()) return;
    if (SettleSiteChanges()) QDialog::accept();
}

// A line break in the user name would reach an FTP server as commands of its own: the user types the
// field again (a pasted name may carry one unseen).
bool ConnectionDialog::RefuseControlCharacters() {
    const std::string field = Address().FieldWithControlCharacter();
    if (field.empty()) return false;
    QString text =
        QString::fromStdString(field) +
        QStringLiteral(" holds a control character, such as a line break or a tab; type it without one.");
    // The field's name is not empty here, so there is a first letter: "the user name" begins the
    // sentence as "The user name".
    text[0] = text[0].toUpper();
    mPlatform.MsgBox(this, text, MsgButtons::OK, MsgIcon::Exclamation, windowTitle());
    // The field is recognised by the exact words FieldWithControlCharacter returns; rewording them
    // there means changing this line too.
    QLineEdit* edit = field == "the user name" ? mUser : mHost;
    edit->setFocus();
    edit->selectAll();
    return true;
}

// Returns false only when the user cancels, which keeps the dialog open. A name not saved yet, or
// one whose settings are unchanged, passes without a question and with mSaveProfile set, so typing
// a new name over a chosen site makes a new site. For changed settings, No still connects with
// what was typed but clears mSaveProfile.
bool ConnectionDialog::SettleSiteChanges() {
    const SiteProfile now = Profile();
    const std::optional<SiteProfile> saved = mProfiles.Find(now.name);
    mSaveProfile = true;
    if (!saved || SiteProfiles::SameSettings(*saved, now)) return true;
    const MsgAnswer answer =
        mPlatform.MsgBox(this, QStringLiteral("Save the changed settings of %1?").arg(now.name),
                         MsgButtons::YesNoCancel, MsgIcon::Question, windowTitle());
    if (answer == MsgAnswer::Cancel) return false;
    mSaveProfile = answer == MsgAnswer::Yes;
    return true;
}

SiteProfile ConnectionDialog::Profile() const {
    SiteProfile profile;
    profile.address = Address();
    const QString typed = mSiteName->text().trimmed();
    profile.name = typed.isEmpty() ? mSiteName->placeholderText() : typed;
    // Taken from Answer rather than the field, so a site with another protocol than SFTP gets no
    // key file.
    profile.privateKeyFile = QString::fromStdString(Answer().credentials.privateKeyFile);
    profile.rememberPassword = mRemember->isChecked();
    return profile;
}
