/*
 * Gathers the dialogs, the trust questions and the saved sites into the pointers and callbacks a
 * file link takes. They all refer to members of this object, so it must outlive each link that
 * holds them.
 */
#include "components/filelink/QtLinkServices.h"

// mDialogs refers to mProfiles and mVault, so both are declared ahead of it.
QtLinkServices::QtLinkServices(Platform& platform, AppSettings settings)
    : mProfiles(settings), mDialogs(platform, mProfiles, mVault), mTrust(platform, settings) {}

FileLinkServices QtLinkServices::Services() {
    FileLinkServices services;
    services.dialogs = &mDialogs;
    services.trust = &mTrust;
    services.knownCredentials = [this](const ServerAddress& address) {
        return mDialogs.KnownCredentials(address);
    };
    services.siteName = [this](const ServerAddress& address) {
        const std::optional<SiteProfile> site = mProfiles.FindServer(address);
        return site ? site->name.toStdString() : std::string();
    };
    services.site = [this](const std::string& name) -> std::optional<ServerAddress> {
        const std::optional<SiteProfile> site = mProfiles.Find(QString::fromStdString(name));
        if (!site) return std::nullopt;
        return site->address;
    };
    return services;
}
