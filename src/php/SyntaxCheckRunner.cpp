// The PHP syntax check after a save: its errors as rows at the top of the Errors pane and as marks in the
// editor's margin.
#include "php/SyntaxCheckRunner.h"

#include "components/editor/Inkwell.h"
#include "components/editor/InkwellMarks.h"
#include "components/model/TextMode.h"
#include "documents/TabSet.h"
#include "php/PhpSyntaxChecks.h"

#include <QObject>

namespace {

// A larger text is shown plain and is no page anyone checks by hand; writing it out again for the check
// would hold up the window after every save.
constexpr size_t kLargestChecked = size_t(16) << 20;

std::vector<ErrorMark> SyntaxMarks(const std::vector<ErrorRow>& errors) {
    std::vector<ErrorMark> marks;
    for (const ErrorRow& error : errors)
        marks.push_back({error.line, std::string(PhpLintReport::kRowLead) + error.message});
    return marks;
}

// What the status bar says of a check that gave no errors to show; empty when there is nothing to say.
QString Said(const PhpSyntaxChecks::Outcome& outcome, int timeLimitMs) {
    switch (outcome.kind) {
    case PhpSyntaxChecks::Outcome::Failed:
        return QStringLiteral("The PHP syntax check could not run: ") + QString::fromStdString(outcome.why);
    case PhpSyntaxChecks::Outcome::TimedOut:
        return QStringLiteral("The PHP syntax check was stopped: it took longer than %1 seconds.")
            .arg(timeLimitMs / 1000);
    case PhpSyntaxChecks::Outcome::Checked:
        break;
    }
    if (outcome.report.GetVerdict() != PhpLintReport::Verdict::Unknown) return {};
    const std::string& said = outcome.report.Unrecognised();
    if (said.empty()) return QStringLiteral("The PHP syntax check gave no answer.");
    return QStringLiteral("The PHP syntax check said: ") + QString::fromStdString(said);
}

}  // namespace

SyntaxCheckRunner::SyntaxCheckRunner(Parts parts) : mParts(std::move(parts)) {}

SyntaxCheckRunner::~SyntaxCheckRunner() = default;

void SyntaxCheckRunner::Check(int32_t n) {
    const TabDocument& document = mParts.tabs->Document(n);
    const FileInfo& info = document.Info();
    const TextBlock& text = document.Text()->Content();
    if (KindForExtension(info.Extension()) != "php" || text.Size() > kLargestChecked) return;
    if (!mChecks) {
        mChecks = std::make_unique<PhpSyntaxChecks>(
            mParts.command,
            [this](const std::shared_ptr<EditDocument>& document, const PhpSyntaxChecks::Outcome& outcome) {
                const int32_t tab = mParts.tabs->NumberOfText(document.get());
                if (tab == 0) return;  // closed, or another file opened into it, since
                if (const QString said = Said(outcome, PhpSyntaxChecks::kTimeLimitMs); !said.isEmpty()) {
                    mParts.say(said);
                    return;  // the rows of the last check that answered stay
                }
                TabDocument& checked = mParts.tabs->Document(tab);
                checked.SetSyntaxErrors(outcome.report.Errors());
                mParts.editor->ErrorMarks().Set(checked.Text()->View(), ErrorMarkSource::SyntaxCheck,
                                                SyntaxMarks(checked.SyntaxErrors()));
                if (tab == mParts.tabs->Current() && mParts.editor->ViewFlag())
                    mParts.editor->SetViewFlag(true);  // shown anew
            });
    }
    std::string bytes;
    try {
        bytes = text.ToBytes();
    } catch (const std::exception&) {
        return;  // the text was just written, so its encoding holds it; a check is no reason to fail a save
    }
    QString said;
    switch (mChecks->Check(document.Text(), bytes, info.FileName())) {
    case PhpSyntaxChecks::Start::NoProgram:
        if (mChecks->FirstTimeMissing())
            said =
                QStringLiteral("The PHP syntax check is off: %1 was not found").arg(mChecks->ProgramName());
        break;
    case PhpSyntaxChecks::Start::Failed:
        said = QStringLiteral("The PHP syntax check could not run: ") +
               QString::fromStdString(mChecks->LastError());
        break;
    case PhpSyntaxChecks::Start::Started:
    case PhpSyntaxChecks::Start::Off:
        break;
    }
    // Said once the save is done: showing the tab again afterwards (Save Tab as, Save All Tabs) would
    // put its path over it.
    if (!said.isEmpty())
        QMetaObject::invokeMethod(
            mParts.window, [say = mParts.say, said] { say(said); }, Qt::QueuedConnection);
}

size_t SyntaxCheckRunner::Running() const {
    return mChecks ? mChecks->Running() : 0;
}
