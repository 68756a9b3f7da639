#pragma once
// "Connect to a server": a saved site or a new one, protocol, host, port, user, password, an SFTP
// private key, the folder to start in, whether to remember the password, and the name to save the site
// under. Filled in from the link's last server or the last used site, with the password if this run or
// the keychain knows it. Plain FTP is marked as unencrypted, with a way over to FTPS. Connecting with
// settings other than those saved under the site's name asks whether to save them. Enter connects, Escape
// cancels.
#include "components/filelink/ServerDialogs.h"
#include "components/filelink/SiteProfiles.h"

#include <QDialog>

#include <optional>

class Platform;
class PasswordVault;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class ConnectionDialog : public QDialog {
public:
    ConnectionDialog(Platform& platform, SiteProfiles& profiles, PasswordVault& vault,
                     const std::optional<ServerAddress>& last, QWidget* owner);

    // What the fields say now.
    ConnectAnswer Answer() const;
    // The site to save: named as typed, or after the server when no name was typed.
    SiteProfile Profile() const;
    // Whether Profile() is to be saved: not when the user chose to keep the saved site as it was.
    bool SaveProfile() const { return mSaveProfile; }

    void accept() override;

private:
    void BuildFields();
    void BuildLayout();
    QWidget* NewFtpWarning();
    void Prefill(const std::optional<ServerAddress>& last);
    void ChooseSite(int index);
    void Fill(const SiteProfile& profile);
    void ProtocolChanged();
    void UseFtps();
    void FitHeight();
    // Settles, with the user, whether to save settings that differ from the saved site of the same name;
    // false: back to the dialog.
    bool SettleSiteChanges();
    // Tells the user which field holds a control character, and goes back to it; false when none does.
    bool RefuseControlCharacters();
    void BrowseKeyFile();
    void Refresh();
    ServerAddress Address() const;

    Platform& mPlatform;
    SiteProfiles& mProfiles;
    PasswordVault& mVault;
    QComboBox* mSite;
    QComboBox* mProtocol;
    QLineEdit* mHost;
    QLineEdit* mPort;
    QLineEdit* mUser;
    QLineEdit* mPassword;
    QLineEdit* mKeyFile;
    QPushButton* mBrowseKey;
    QWidget* mKeyRow;
    QWidget* mFtpWarning;
    QLineEdit* mStartFolder;
    QCheckBox* mRemember;
    QLabel* mKeychainNote;
    QLineEdit* mSiteName;
    QPushButton* mConnect;
    QFormLayout* mForm = nullptr;
    Protocol mShownProtocol = Protocol::Ftp;
    bool mSaveProfile = true;
};
