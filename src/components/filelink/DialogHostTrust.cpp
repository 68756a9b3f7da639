#include "components/filelink/DialogHostTrust.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThread>

namespace {
QString CertificateKey(const std::string& host, int port) {
    return QStringLiteral("Certificates/%1:%2").arg(QString::fromStdString(host)).arg(port);
}
}  // namespace

DialogHostTrust::DialogHostTrust(Platform& platform, AppSettings settings)
    : mPlatform(platform), mSettings(std::move(settings)), mWindowThread(std::make_unique<QObject>()) {}

DialogHostTrust::~DialogHostTrust() = default;

std::string DialogHostTrust::KnownHostsFile() const {
    const QString path = QDir(mSettings.ConfigFolder()).filePath(QStringLiteral("known_hosts"));
    if (!QFile::exists(path)) {
        // Made with its permissions, so it is never open to others, not even for a moment.
        QFile file(path);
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
                                    bool changed) {
    const QString server = ServerName("sftp", host, port);
    const QString key = QString::fromStdString(fingerprint);
    if (!changed)
        return AskYesNo(QStringLiteral("The server %1 is not known yet.\nIts host key fingerprint is %2.\n\n"
                                       "Connect and remember this key?")
                            .arg(server, key));
    return AskYesNo(QStringLiteral("WARNING: the host key of the server %1 has CHANGED since it was "
                                   "remembered.\nSomeone may be intercepting the connection, or the server "
                                   "was set up again.\nIts host key fingerprint is now %2.\n\n"
                                   "Connect anyway and replace the remembered key?")
                        .arg(server, key));
}

bool DialogHostTrust::AcceptCertificate(const std::string& host, int port, const std::string& fingerprint,
                                        const std::string& reason) {
    const QString text = QStringLiteral("The certificate of the server %1 could not be verified (%2).\n"
                                        "Its public key fingerprint is %3.\n\n"
                                        "Connect and trust this certificate?")
                             .arg(ServerName("ftps", host, port), QString::fromStdString(reason),
                                  QString::fromStdString(fingerprint));
    if (!AskYesNo(text)) return false;
    mSettings.Open()->setValue(CertificateKey(host, port), QString::fromStdString(fingerprint));
    return true;
}

std::string DialogHostTrust::AcceptedCertificate(const std::string& host, int port) const {
    // A QSettings of its own: this runs on the core's worker thread.
    return mSettings.Open()->value(CertificateKey(host, port)).toString().toStdString();
}

void DialogHostTrust::ForgetCertificate(const std::string& host, int port) {
    mSettings.Open()->remove(CertificateKey(host, port));
}

bool DialogHostTrust::AskYesNo(const QString& text) {
    const auto ask = [&] {
        return mPlatform.MsgBox(QApplication::activeWindow(), text, MsgButtons::YesNo, MsgIcon::Exclamation,
                                Platform::AppTitle()) == MsgAnswer::Yes;
    };
    if (QThread::currentThread() == mWindowThread->thread()) return ask();
    bool yes = false;
    // The window thread waits for the worker in an event loop (TransferRunner), so it takes this call.
    QMetaObject::invokeMethod(
        mWindowThread.get(), [&] { yes = ask(); }, Qt::BlockingQueuedConnection);
    return yes;
}
