/*
 * Runs an outside program over a temporary copy of a document's text and reports the result
 * through mDone. Check writes the copy, drops the document's earlier run and starts the process;
 * the process's signals or the timer then lead to Ended, which builds the outcome and removes the
 * run. mRuns owns the runs, so erasing one is what stops its process and deletes its file.
 */
#include "php/PhpSyntaxChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

namespace {
// A check prints a few lines; a program that prints on and on is not read further.
constexpr qint64 kLongestOutput = qint64(1) << 20;
// The longest wait for a killed process to go; the calling thread is blocked meanwhile.
constexpr int kReapMs = 1000;
}  // namespace

struct PhpSyntaxChecks::Run {
    // Weak, so that a check does not keep a closed document alive.
    std::weak_ptr<EditDocument> document;
    std::string shownName;
    // Deletes the file when destroyed, which comes after the destructor's body has stopped the
    // process that reads it.
    std::unique_ptr<QTemporaryFile> file;
    // Let go with deleteLater: a run ends inside the process's own signal.
    QProcess* process = nullptr;
    QTimer timer;
    bool timedOut = false;
    bool failedToStart = false;

    ~Run() {
        if (!process) return;
        // Must come before kill: waitForFinished would otherwise emit finished and call Ended on a
        // run already being destroyed.
        process->disconnect();
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(kReapMs);
        }
        process->deleteLater();
    }
};

PhpSyntaxChecks::PhpSyntaxChecks(const QString& command, Done done, int timeLimitMs)
    : mArguments(QProcess::splitCommand(command)), mDone(std::move(done)), mTimeLimitMs(timeLimitMs) {
    // "php -l" leaves "php" as the program and "-l" as its argument; a blank command leaves
    // mProgram empty, and Check answers Off.
    if (!mArguments.isEmpty()) mProgram = mArguments.takeFirst();
}

// Runs still going are killed with their signals cut, so mDone is not called for them.
PhpSyntaxChecks::~PhpSyntaxChecks() = default;

bool PhpSyntaxChecks::FirstTimeMissing() {
    return !std::exchange(mToldMissing, true);
}

QString PhpSyntaxChecks::FindProgram() const {
    // A bare name is searched for in PATH; one with a slash is taken as a path, a relative one
    // from the current directory.
    if (!mProgram.contains(u'/')) return QStandardPaths::findExecutable(mProgram);
    const QFileInfo program(mProgram);
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

PhpSyntaxChecks::Start PhpSyntaxChecks::Check(const std::shared_ptr<EditDocument>& document,
                                              const std::string& bytes, const std::string& fileName) {
    if (mProgram.isEmpty()) return Start::Off;
    // Looked for at every save: a program installed since is used.
    const QString program = FindProgram();
    if (program.isEmpty()) return Start::NoProgram;

    auto run = std::make_unique<Run>();
    run->document = document;
    run->shownName = fileName;
    // The extension of the file, for a check that goes by it; made readable by its owner only.
    const QString suffix = QFileInfo(QString::fromStdString(fileName)).suffix();
    run->file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/penwick-check-XXXXXX") +
                                                 (suffix.isEmpty() ? QString() : u'.' + suffix));
    if (!run->file->open() || run->file->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
        !run->file->flush()) {
        // An earlier check of this document is still in mRuns at this point and goes on.
        mLastError = "Cannot write the text to check in " + QDir::tempPath().toStdString() + ": " +
                     run->file->errorString().toStdString();
        return Start::Failed;
    }
    // Closing leaves the file on disk under its name for the program to open.
    run->file->close();

    // The text saved last is the one to check.
    std::erase_if(mRuns, [&](const std::unique_ptr<Run>& r) { return r->document.lock() == document; });

    // Stays valid when run is moved into mRuns, as only the owning pointer moves.
    Run* raw = run.get();
    raw->process = new QProcess;
    raw->process->setProcessChannelMode(QProcess::MergedChannels);
    raw->process->setProgram(program);
    raw->process->setArguments(mArguments + QStringList{raw->file->fileName()});
    QObject::connect(raw->process, &QProcess::finished, raw->process, [this, raw] { Ended(raw); });
    QObject::connect(raw->process, &QProcess::errorOccurred, raw->process,
                     [this, raw](QProcess::ProcessError e) {
                         // Other errors, such as the crash that kill causes, are followed by
                         // finished; ending the run here too would use it after it is gone.
                         if (e != QProcess::FailedToStart) return;
                         raw->failedToStart = true;
                         Ended(raw);
                     });
    raw->timer.setSingleShot(true);
    QObject::connect(&raw->timer, &QTimer::timeout, raw->process, [raw] {
        // Only marks the run: finished follows the kill, and Ended reads the mark there.
        raw->timedOut = true;
        raw->process->kill();
    });
    mRuns.push_back(std::move(run));
    // The run may end inside start, when the program cannot be started: nothing of it is touched after.
    raw->timer.start(mTimeLimitMs);
    raw->process->start();
    return Start::Started;
}

// Reached once per run, from finished or from a failed start. Everything needed from the run is
// taken before Forget destroys it, and mDone comes last, so it finds this run no longer counted
// and may start another check.
void PhpSyntaxChecks::Ended(Run* run) {
    Outcome outcome;
    if (run->failedToStart) {
        outcome.kind = Outcome::Failed;
        outcome.why = run->process->errorString().toStdString();
    } else if (run->timedOut) {
        outcome.kind = Outcome::TimedOut;
    } else {
        // At most 1048576 bytes are taken; the rest is dropped with the process.
        const QByteArray output = run->process->read(kLongestOutput);
        outcome.report = PhpLintReport(std::string_view(output.constData(), size_t(output.size())),
                                       run->file->fileName().toStdString(), run->shownName);
    }
    const std::shared_ptr<EditDocument> document = run->document.lock();
    Forget(run);
    if (document) mDone(document, outcome);
}

void PhpSyntaxChecks::Forget(Run* run) {
    std::erase_if(mRuns, [run](const std::unique_ptr<Run>& r) { return r.get() == run; });
}
