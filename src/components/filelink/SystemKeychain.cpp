#include "components/filelink/SystemKeychain.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("Penwick");
// Looked up only to learn whether a keychain answers; never written.
const QString kProbeKey = QStringLiteral("penwick-keychain-probe");

// QtKeychain jobs report through a signal; the keychain answers quickly, so a local loop waits for it.
void RunJob(QKeychain::Job& job) {
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

// What a finished job tells of the keychain: "no entry" is an answer from a working one; a refusal
// (the user said no to this program) says nothing about whether there is one.
std::optional<bool> Works(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        return true;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::CouldNotDeleteEntry:
        return std::nullopt;
    default:
        return false;
    }
}
}  // namespace

SystemKeychain& SystemKeychain::Instance() {
    static SystemKeychain keychain;
    return keychain;
}

bool SystemKeychain::Available() {
    {
        std::lock_guard lock(mMutex);
        if (mAvailable) return *mAvailable;
    }
    Read(kProbeKey.toStdString());
    std::lock_guard lock(mMutex);
    return mAvailable.value_or(false);
}

std::optional<std::string> SystemKeychain::Read(const std::string& key) {
    QKeychain::ReadPasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(QString::fromStdString(key));
    RunJob(job);
    NoteWorked(Works(job));
    if (job.error() != QKeychain::NoError) return std::nullopt;
    return job.textData().toStdString();
}

bool SystemKeychain::Write(const std::string& key, const std::string& password) {
    QKeychain::WritePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(password));
    RunJob(job);
    NoteWorked(Works(job));
    return job.error() == QKeychain::NoError;
}

void SystemKeychain::Remove(const std::string& key) {
    QKeychain::DeletePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(QString::fromStdString(key));
    RunJob(job);
}

void SystemKeychain::NoteWorked(std::optional<bool> worked) {
    if (!worked) return;
    std::lock_guard lock(mMutex);
    mAvailable = *worked;
}
