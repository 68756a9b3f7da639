/*
 * Puts a yes-or-no question to the user when a server's host key or certificate needs a decision,
 * and keeps the accepted certificate fingerprints. AcceptHostKey and AcceptCertificate word the
 * question, and AskYesNo carries it to the window thread if the caller is on another one. A Yes to
 * a certificate is written to the settings at once, where AcceptedCertificate finds it for a later
 * connection. A Yes to a host key is just returned, since the transfer core writes the known_hosts
 * file.
 */
#include "components/filelink/DialogHostTrust.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QThread>

namespace {
// Port and host together name the entry, so two services on one machine keep separate
// fingerprints: example.org and 990 give "Certificates/example.org:990". Storing, looking up and
// forgetting share this key, and a change to its form would orphan the answers already stored.
QString CertificateKey(const std::string& host, int port) {
    return QStringLiteral("Certificates/%1:%2").arg(QString::fromStdString(host)).arg(port);
}
}  // namespace

// mWindowThread belongs to whichever thread runs this constructor, and AskYesNo sends its
// questions there.
DialogHostTrust::DialogHostTrust(Platform& platform, AppSettings settings)
    : mPlatform(platform), mSettings(std::move(settings)), mWindowThread(std::make_unique<QObject>()) {}

// Defined here because the header merely declares QObject, and unique_ptr needs the full type to
// delete it.
DialogHostTrust::~DialogHostTrust() = default;

std::string DialogHostTrust::KnownHostsFile() const {
    const QString path = QDir(mSettings.ConfigFolder()).filePath(QStringLiteral("known_hosts"));
    if (!QFile::exists(path)) {
        // Made with its permissions, so it is never open to others, not even for a moment.
        QFile file(path);
        // NewOnly makes the open fail if the file has appeared since the check above, so keys
        // already in it are not wiped.
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
    }
    return QDir::toNativeSeparators(path).toStdString();
}

QString DialogHostTrust::ServerName(const char* scheme, const std::string& host, int port) {
    const QString h = QString::fromStdString(host);
    const QString shown = h.contains(QLatin1Char(':')) ? QLatin1Char('[') + h + QLatin1Char(']') : h;
    return QStringLiteral("%1://%2:%3").arg(QLatin1String(scheme), shown).arg(port);
}

bool DialogHostTrust::AcceptHostKey(const std::string& host, int port, const std::string& fingerprint,
                                    const std::vector<std::string>& known) {
    const QString server = ServerName("sftp", host, port);
    const QString key = QString::fromStdString(fingerprint);
    // An empty list means no key was accepted before, so this is a first meeting and not a changed
    // identity.
    if (known.empty())
        return AskYesNo(QStringLiteral("The server %1 is not known yet.\nIts host key fingerprint is %2.\n\n"
                                       "Connect and remember this key?")
                            .arg(server, key),
                        MsgButtons::YesNo);
    QStringList before;
    for (const std::string& old : known)
        before << QString::fromStdString(old);
    return AskYesNo(IdentityChanged(server, QStringLiteral("its host key is not the one accepted before.")) +
                        QStringLiteral("Host key accepted before: %1.\nHost key now: %2.\n\n"
                                       "Connect anyway and replace the host key accepted before?")
                            .arg(before.join(QStringLiteral(", ")), key),
                    MsgButtons::NoYes);
}

bool DialogHostTrust::AcceptCertificate(const std::string& host, int port, const std::string& fingerprint,
                                        const std::string& reason, const std::string& accepted) {
    const QString server = ServerName("ftps", host, port);
    const QString key = QString::fromStdString(fingerprint);
    const QString why = QString::fromStdString(reason);
    const bool yes =
        accepted.empty()
            ? AskYesNo(QStringLiteral("The certificate of the server %1 could not be verified (%2).\n"
                                      "Its public key fingerprint is %3.\n\n"
                                      "Connect and trust this certificate?")
                           .arg(server, why, key),
                       MsgButtons::YesNo)
            : AskYesNo(IdentityChanged(server, QStringLiteral("its certificate is not the one accepted "
                                                              "before, and it could not be verified (%1).")
                                                   .arg(why)) +
                           QStringLiteral("Public key fingerprint accepted before: %1.\n"
                                          "Public key fingerprint now: %2.\n\n"
                                          "Connect anyway and trust the new certificate?")
                               .arg(QString::fromStdString(accepted), key),
                       MsgButtons::NoYes);
    // No leaves an earlier fingerprint as it was. Yes replaces it, as a host and port have a
    // single entry.
    if (!yes) return false;
    mSettings.Open()->setValue(CertificateKey(host, port), key);
    return true;
}

QString DialogHostTrust::IdentityChanged(const QString& server, const QString& how) {
    return QStringLiteral("The identity of the server %1 has changed: %2\n"
                          "This can mean that someone is intercepting the connection, or that the server "
                          "was set up again.\n")
        .arg(server, how);
}

std::string DialogHostTrust::AcceptedCertificate(const std::string& host, int port) const {
    // A QSettings of its own: this runs on the core's worker thread.
    return mSettings.Open()->value(CertificateKey(host, port)).toString().toStdString();
}

void DialogHostTrust::ForgetCertificate(const std::string& host, int port) {
    mSettings.Open()->remove(CertificateKey(host, port));
}

bool DialogHostTrust::AskYesNo(const QString& text, MsgButtons buttons) {
    const auto ask = [&] {
        return mPlatform.MsgBox(QApplication::activeWindow(), text, buttons, MsgIcon::Exclamation,
                                Platform::AppTitle()) == MsgAnswer::Yes;
    };
    // A blocking queued call to the thread it is made from would deadlock, so a caller on the
    // window thread asks directly.
    if (QThread::currentThread() == mWindowThread->thread()) return ask();
    // The lambda writes to this local by reference, which holds because the blocking call returns
    // after the question is answered.
    bool yes = false;
    // The window thread waits for the worker in an event loop (TransferRunner), so it takes this call.
    QMetaObject::invokeMethod(
        mWindowThread.get(), [&] { yes = ask(); }, Qt::BlockingQueuedConnection);
    return yes;
}
