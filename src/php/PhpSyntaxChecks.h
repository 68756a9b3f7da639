#pragma once
// The PHP syntax check that follows a save. The text as saved goes to a temporary file that only its
// owner can read, and the command of the setting "PhpLintCommand" runs with that file's path as its last
// argument: a program of its own, never a shell, while the window goes on. What it printed is read when
// it ends, and the file goes. A check that outlasts its time limit is killed. One check runs per document:
// a newer save's check takes the place of one still running.
#include "components/php/PhpLintReport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class EditDocument;

class PhpSyntaxChecks {
public:
    static constexpr int kTimeLimitMs = 10000;

    struct Outcome {
        enum Kind {
            Checked,   // the report says what the check said
            TimedOut,  // stopped at the time limit
            Failed,    // it did not run: why says why
        } kind = Checked;
        PhpLintReport report;
        std::string why;
    };
    // Called on the window's thread when a check ends, with its document; not for a document gone since.
    using Done = std::function<void(const std::shared_ptr<EditDocument>& document, const Outcome& outcome)>;

    // command: the program and its arguments, as the setting holds them (quotes group words); empty:
    // there is no check.
    PhpSyntaxChecks(const QString& command, Done done, int timeLimitMs = kTimeLimitMs);
    ~PhpSyntaxChecks();
    PhpSyntaxChecks(const PhpSyntaxChecks&) = delete;
    PhpSyntaxChecks& operator=(const PhpSyntaxChecks&) = delete;

    enum class Start {
        Started,
        Off,        // the setting is empty
        NoProgram,  // the program it names is not there
        Failed,     // the text could not be written for it: LastError says why
    };
    // Checks the text of document as saved (bytes) to a file named fileName.
    Start Check(const std::shared_ptr<EditDocument>& document, const std::string& bytes,
                const std::string& fileName);
    const std::string& LastError() const { return mLastError; }
    // The program as the setting names it ("php").
    QString ProgramName() const { return mProgram; }
    // True the first time only: a missing program is told once.
    bool FirstTimeMissing();
    size_t Running() const { return mRuns.size(); }

private:
    struct Run;
    QString FindProgram() const;
    void Ended(Run* run);
    void Forget(Run* run);

    QString mProgram;
    QStringList mArguments;
    Done mDone;
    int mTimeLimitMs;
    bool mToldMissing = false;
    std::string mLastError;
    std::vector<std::unique_ptr<Run>> mRuns;
};
