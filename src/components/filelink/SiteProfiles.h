#pragma once
// The servers a user has connected to, saved by name so the connection dialog can offer them again.
// A profile holds where and as whom to connect, never a password: passwords live in the PasswordVault.
#include "components/filelink/AppSettings.h"
#include "components/remote/ServerAddress.h"

#include <QString>

#include <optional>
#include <vector>

struct SiteProfile {
    QString name;
    ServerAddress address;
    QString privateKeyFile;  // SFTP; empty: log in with the password
    bool rememberPassword = false;
};

class SiteProfiles {
public:
    explicit SiteProfiles(AppSettings settings = AppSettings());

    // Every saved profile, ordered by name.
    std::vector<SiteProfile> List() const;
    std::optional<SiteProfile> Find(const QString& name) const;
    // The saved profile for this server (protocol, user, host and port alike), if any.
    std::optional<SiteProfile> FindServer(const ServerAddress& address) const;
    // Adds the profile or replaces the one of the same name, and makes it the last used.
    void Save(const SiteProfile& profile);
    void Remove(const QString& name);
    std::optional<SiteProfile> LastUsed() const;
    // Makes the saved profile of this name the last used, leaving it as it is.
    void MarkUsed(const QString& name);

    // Whether two profiles connect alike: protocol, host, port, user, start folder and key file.
    static bool SameSettings(const SiteProfile& a, const SiteProfile& b);

private:
    AppSettings mSettings;
};
