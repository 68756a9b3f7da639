#pragma once
// Asks the user about servers that cannot prove who they are, and remembers the answers: SFTP host keys
// in a known_hosts file beside the settings (the transfer core adds accepted keys there), FTPS
// certificates as host:port = fingerprint in the settings group "Certificates". The core asks from its
// worker thread; the questions are carried over to the window thread, where the platform shows them.
// Make it on the window thread.
#include "components/filelink/AppSettings.h"
#include "components/remote/HostTrust.h"
#include "platform/Platform.h"

#include <QString>

#include <memory>

class QObject;

class DialogHostTrust : public HostTrust {
public:
    explicit DialogHostTrust(Platform& platform, AppSettings settings = AppSettings());
    ~DialogHostTrust() override;

    // Made, empty and readable by the user alone, when missing.
    std::string KnownHostsFile() const override;
    // A new key or certificate may be taken with Enter; a changed one is refused unless the user picks
    // Yes, after being told the fingerprint accepted before and the new one.
    bool AcceptHostKey(const std::string& host, int port, const std::string& fingerprint,
                       const std::vector<std::string>& known) override;
    bool AcceptCertificate(const std::string& host, int port, const std::string& fingerprint,
                           const std::string& reason, const std::string& accepted) override;
    std::string AcceptedCertificate(const std::string& host, int port) const override;
    void ForgetCertificate(const std::string& host, int port) override;

    // "sftp://example.org:2222", with an IPv6 address in brackets: how the questions name a server.
    static QString ServerName(const char* scheme, const std::string& host, int port);

private:
    // Yes or no to text, asked on the window thread whichever thread calls.
    bool AskYesNo(const QString& text, MsgButtons buttons);
    // The opening of a question about a server whose key or certificate is not the one accepted before.
    static QString IdentityChanged(const QString& server, const QString& how);

    Platform& mPlatform;
    AppSettings mSettings;
    std::unique_ptr<QObject> mWindowThread;  // lives on the window thread: questions are queued to it
};
