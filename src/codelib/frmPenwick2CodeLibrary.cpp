// Tools > Code Library: opens the snippet library window, or brings it to the front when it is open.
#include "app/frmPenwick2.h"
#include "codelib/frmCodeLibrary.h"

#include <QPointer>

namespace {
// The one Code Library window; it has no parent, so it stays open when the main window goes.
QPointer<frmCodeLibrary> gCodeLibrary;
}  // namespace

void frmPenwick2::mnuCodeLibrary_Click() {
    // A closed window is on its way out; a new one loads the library afresh.
    if (!gCodeLibrary || gCodeLibrary->IsClosed())
        gCodeLibrary = new frmCodeLibrary(
            mPlatform, LibraryPlaces::ForProgram(mEnvironment.ExecutableFolder(),
                                                 mEnvironment.WritableFolder(), mEnvironment.programFolder));
    gCodeLibrary->show();
    gCodeLibrary->raise();
    gCodeLibrary->activateWindow();
}
