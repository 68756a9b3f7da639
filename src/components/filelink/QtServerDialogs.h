#pragma once
// The server dialogs as real windows: ConnectionDialog and ServerBrowser. A connection answered is saved
// as a site (SiteProfiles) and its password kept (PasswordVault: this run, and the keychain if the user
// asked to remember it).
#include "components/filelink/PasswordVault.h"
#include "components/filelink/ServerDialogs.h"
#include "components/filelink/SiteProfiles.h"

class Platform;

class QtServerDialogs : public ServerDialogs {
public:
    QtServerDialogs(Platform& platform, SiteProfiles& profiles, PasswordVault& vault);

    std::optional<ConnectAnswer> AskConnection(QWidget* owner,
                                               const std::optional<ServerAddress>& last) override;
    BrowseAnswer Browse(QWidget* owner, RemoteSession& session, const BrowseRequest& request) override;

    // What a link may connect to the server with without asking: the password this run or the keychain
    // knows, with the private key of the saved site. Nothing when the password is unknown.
    std::optional<Credentials> KnownCredentials(const ServerAddress& address);

private:
    void Remember(const ConnectAnswer& answer, const SiteProfile& profile, bool saveProfile);

    Platform& mPlatform;
    SiteProfiles& mProfiles;
    PasswordVault& mVault;
};
