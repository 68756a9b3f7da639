#include "app/FocusHook.h"

#include "components/editor/Inkwell.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QtGui/qevent.h>

FocusHook::FocusHook(QWidget* mainWindow, Inkwell* editor, const QString& programFile,
                     const QString& developmentHost)
    : mMainWindow(mainWindow), mEditor(editor), mProgramFile(programFile), mDevelopmentHost(developmentHost) {
}

FocusHook::~FocusHook() {
    RemoveFocusHook();
}

bool FocusHook::InDevelopmentHost(const QString& programFile, const QString& developmentHost) {
    const QString host = developmentHost.trimmed().toUpper();
    // An empty host name would match every path; it means "no development host".
    if (host.isEmpty()) return false;
    return programFile.trimmed().toUpper().contains(host);
}

void FocusHook::InstallFocusHook() {
    if (InDevelopmentHost() || mInstalled) return;
    QCoreApplication::instance()->installEventFilter(this);
    mInstalled = true;
}

void FocusHook::RemoveFocusHook() {
    if (InDevelopmentHost() || !mInstalled) return;
    QCoreApplication::instance()->removeEventFilter(this);
    mInstalled = false;
}

bool FocusHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationStateChange && watched == QCoreApplication::instance()) {
        const auto state = static_cast<QApplicationStateChangeEvent*>(event)->applicationState();
        const bool active = state == Qt::ApplicationActive;
        // Only the step from active to not active is a deactivation; activation tells the editor nothing.
        if (mActive && !active && mEditor) mEditor->AppDeactivated();
        mActive = active;
    }
    return false;  // every event still reaches its receiver
}
