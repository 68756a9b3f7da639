// Tools > Command Palette: every command of the window's menus, hidden ones included, and its own keys.
#include "app/frmPenwick2.h"
#include "commands/CommandPalette.h"

#include <QAction>
#include <QMenuBar>

void frmPenwick2::mnuCommandPalette_Click() {
    // Items that do nothing are left out, and the palette does not list itself.
    const QStringList leftOut = {QStringLiteral("mnuColorWords"), QStringLiteral("mnuFixEOR"),
                                 QStringLiteral("mnuCommandPalette")};
    CommandPalette palette(CommandPalette::Collect(menuBar(), mKeyCommands, leftOut), this);
    // Over the top of the window, where the user's eyes are.
    palette.move(mapToGlobal(QPoint((width() - palette.width()) / 2, Px(600))));
    if (palette.exec() != QDialog::Accepted || !palette.Chosen()) return;
    // The command runs from the event loop, as a click on its menu item would run it, once the palette
    // is gone.
    QMetaObject::invokeMethod(palette.Chosen(), &QAction::trigger, Qt::QueuedConnection);
}
