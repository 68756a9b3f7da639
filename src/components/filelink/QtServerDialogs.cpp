/*
 * Runs the connection dialog and the server browser as modal windows and turns their results into
 * plain answers. An accepted connection passes through Remember, which updates the vault and the
 * saved sites; KnownCredentials later reads both to connect without asking.
 */
#include "components/filelink/QtServerDialogs.h"

#include "components/filelink/ConnectionDialog.h"
#include "components/filelink/ServerBrowser.h"
#include "platform/Platform.h"

#include <QFileInfo>

QtServerDialogs::QtServerDialogs(Platform& platform, SiteProfiles& profiles, PasswordVault& vault)
    : mPlatform(platform), mProfiles(profiles), mVault(vault) {}

std::optional<ConnectAnswer> QtServerDialogs::AskConnection(QWidget* owner,
                                                            const std::optional<ServerAddress>& last) {
    ConnectionDialog dialog(mPlatform, mProfiles, mVault, last, owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const ConnectAnswer answer = dialog.Answer();
    Remember(answer, dialog.Profile(), dialog.SaveProfile());
    return answer;
}

void QtServerDialogs::Remember(const ConnectAnswer& answer, const SiteProfile& profile, bool saveProfile) {
    const std::string key = answer.address.Key();
    // A password remembered before and no longer wanted leaves the keychain.
    const std::optional<SiteProfile> before = mProfiles.FindServer(answer.address);
    if (before && before->rememberPassword && !answer.rememberPassword) mVault.Forget(key);
    // This must come after Forget, which also clears this run's entry: the other way round, the
    // password just entered would be lost.
    mVault.Keep(key, answer.credentials, answer.rememberPassword);
    if (saveProfile)
        mProfiles.Save(profile);
    else
        mProfiles.MarkUsed(profile.name);
}

BrowseAnswer QtServerDialogs::Browse(QWidget* owner, RemoteSession& session, const BrowseRequest& request) {
    BrowseRequest start = request;
    // A request without a folder starts in the one set in the server's address.
    if (start.folder.empty()) start.folder = session.Address().startFolder;
    ServerBrowser browser(
        mPlatform, QString::fromStdString(session.Address().Display()),
        [&session](const std::string& folder, const TransferProgress& progress) {
            // The callbacks hold the session by reference, which works because the browser is a
            // local object that is gone before this method returns.
            return session.List(folder, progress);
        },
        start, owner,
        [&session](const std::string& path, RemoteEntry& link) { session.LookThrough(path, link); });
    // A start folder that cannot be listed still opens the browser, to go somewhere else from.
    browser.ShowFolder(browser.Folder());
    if (browser.exec() != QDialog::Accepted) return {};
    return {browser.Chosen(), browser.ThisComputerChosen()};
}

std::optional<Credentials> QtServerDialogs::KnownCredentials(const ServerAddress& address) {
    std::optional<Credentials> known = mVault.Find(address.Key());
    if (!known) return std::nullopt;
    const std::optional<SiteProfile> site = mProfiles.FindServer(address);
    // A key file already among the credentials wins over the site's. For a site key "id_rsa" the
    // public half is taken to be "id_rsa.pub", and is set only when that file exists.
    if (known->privateKeyFile.empty() && site && !site->privateKeyFile.isEmpty()) {
        known->privateKeyFile = site->privateKeyFile.toStdString();
        const QString pub = site->privateKeyFile + QStringLiteral(".pub");
        if (QFileInfo::exists(pub)) known->publicKeyFile = pub.toStdString();
    }
    return known;
}
