#include "components/filelink/QtLinkServices.h"

QtLinkServices::QtLinkServices(Platform& platform, AppSettings settings)
    : mProfiles(settings), mDialogs(platform, mProfiles, mVault), mTrust(platform, settings) {}

FileLinkServices QtLinkServices::Services() {
    FileLinkServices services;
    services.dialogs = &mDialogs;
    services.trust = &mTrust;
    services.knownCredentials = [this](const ServerAddress& address) {
        return mDialogs.KnownCredentials(address);
    };
    return services;
}
