#include "components/filelink/QtLinkServices.h"

#include "platform/TransferRunner.h"

QtLinkServices::QtLinkServices(Platform& platform, AppSettings settings)
    : mProfiles(settings), mDialogs(platform, mProfiles, mVault), mTrust(platform, settings) {}

FileLinkServices QtLinkServices::Services() {
    FileLinkServices services;
    services.dialogs = &mDialogs;
    services.trust = &mTrust;
    services.knownCredentials = [this](const ServerAddress& address) {
        return mDialogs.KnownCredentials(address);
    };
    services.run = [](QWidget* owner, const std::string& label,
                      const std::function<void(const TransferProgress&)>& work) {
        TransferRunner::Run(owner, QString::fromStdString(label), work);
    };
    return services;
}
