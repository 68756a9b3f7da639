// The last session: the tabs open at a clean Exit are written to session.ini beside the settings, and the
// next start opens them again. Unsaved text is not the session's: the journal brings it back, and a file
// that both name is opened once, with the recovered text (frmPenwick2Journal.cpp).
#include "app/frmPenwick2.h"
#include "components/editor/Inkwell.h"
#include "components/session/TextPlace.h"
#include "components/text/SafeFile.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QSettings>

QString frmPenwick2::SessionFile() const {
    return mEnvironment.settings->ConfigFolder() + QStringLiteral("/session.ini");
}

void frmPenwick2::SaveSession(int32_t current) {
    if (!mEnvironment.settings) return;
    if (CurrentTab() > 0) SaveViewState(CurrentTab());
    SessionRecord record;
    for (int32_t n = 1; n <= TabCount(); ++n) {
        const TabDocument& document = mTabs->Document(n);
        const FileInfo& info = document.Info();
        if (!info.NamesFile()) continue;  // an untitled tab's text is the journal's business
        const TabDocument::ViewPlace& place = document.Place();
        const LinePlace caret =
            PlaceOf(document.Text()->Content(), static_cast<size_t>(std::max(place[1], 0)));
        record.tabs.push_back({Remember(info), caret.line, caret.column, place[0] + 1, n == current});
    }
    const std::string problem = SafeFile::WritePrivate(SessionFile().toStdString(), record.ToText());
    if (!problem.empty())
        qWarning().noquote() << "The tabs of this session were not kept:" << QString::fromStdString(problem);
}

void frmPenwick2::RestoreLastSession() {
    if (!mEnvironment.settings) return;
    if (!mEnvironment.settings->Open()->value(QStringLiteral("RestoreSession"), true).toBool()) return;
    std::string text;
    if (!SafeFile::ReadAll(SessionFile().toStdString(), text).empty()) return;  // none kept yet
    const SessionRecord record = SessionRecord::FromText(text);
    WaitPointer wait(mPlatform, this);
    QStringList gone;
    int32_t current = 0;
    {
        // Recovery of unsaved text waits until the session's tabs are open: they share the tab set.
        const QScopedValueRollback restoring(mRestoringSession, true);
        for (const SessionTab& tab : record.tabs) {
            int32_t n =
                mTabs->TabOfFile(RememberedInfo(tab.file));  // brought back already with its unsaved text
            if (n == 0) {
                Reopened reopened = Reopened::No;
                Guarded([&] { reopened = Reopen(tab.file); });
                if (reopened == Reopened::Gone) gone << QString::fromStdString(tab.file.path);
                if (reopened == Reopened::Yes) n = CurrentTab();
            }
            if (n == 0) continue;
            PlaceAsInSession(n, tab);
            if (tab.current) current = n;
        }
    }
    if (current > 0) SwitchToTab(current);
    if (!gone.isEmpty())
        mPlatform.MsgBox(this,
                         QStringLiteral("These files of the last session no longer exist and were not "
                                        "opened:\n\n") +
                             gone.join(QLatin1Char('\n')),
                         MsgButtons::OK, MsgIcon::Exclamation, Platform::AppTitle());
    if (mRecoveryWaiting) {
        mRecoveryWaiting = false;
        RecoverJournals();
    }
}

void frmPenwick2::PlaceAsInSession(int32_t n, const SessionTab& tab) {
    TabDocument& document = mTabs->Document(n);
    const std::optional<size_t> caret = PositionOf(document.Text()->Content(), {tab.line, tab.column});
    if (!caret) return;  // the text no longer has that line
    const auto at = static_cast<int32_t>(*caret);
    const auto top = static_cast<int32_t>(tab.firstLine - 1);
    document.KeepPlace({top, at, at, 0}, document.ErrorsPaneOpen());
    if (n != CurrentTab()) return;
    mInkwell->SetViewState(top, at, at, 0);
    SaveViewState(n);
}
