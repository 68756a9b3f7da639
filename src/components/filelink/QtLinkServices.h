#pragma once
// The services every file link of a window uses, made once: the connection dialog and server browser,
// saved sites, the passwords of this run and the keychain, and host-key and certificate questions.
#include "components/filelink/AppSettings.h"
#include "components/filelink/DialogHostTrust.h"
#include "components/filelink/FileLink.h"
#include "components/filelink/PasswordVault.h"
#include "components/filelink/QtServerDialogs.h"
#include "components/filelink/SiteProfiles.h"

class Platform;

class QtLinkServices {
public:
    explicit QtLinkServices(Platform& platform, AppSettings settings = AppSettings());
    FileLinkServices Services();

private:
    SiteProfiles mProfiles;
    PasswordVault mVault;
    QtServerDialogs mDialogs;
    DialogHostTrust mTrust;
};
