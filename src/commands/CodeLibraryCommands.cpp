#include "commands/CodeLibraryCommands.h"

#include "codelib/frmCodeLibrary.h"
#include "commands/CommandContext.h"

#include <QPointer>

namespace {
// The one Code Library window; it has no parent, so it stays open when the main window goes.
QPointer<frmCodeLibrary> gCodeLibrary;
}  // namespace

void ShowCodeLibrary(CommandContext& context) {
    // A closed window is on its way out; a new one loads the library afresh.
    if (!gCodeLibrary || gCodeLibrary->IsClosed())
        gCodeLibrary = new frmCodeLibrary(context.platform, *context.codeLibrary);
    gCodeLibrary->show();
    gCodeLibrary->raise();
    gCodeLibrary->activateWindow();
}
