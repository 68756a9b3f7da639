// Tools > Command Palette: every command of the window, hidden ones included, with its place and keys.
#include "app/frmPenwick2.h"
#include "commands/CommandPalette.h"

void frmPenwick2::mnuCommandPalette_Click() {
    // The palette does not list itself.
    CommandPalette palette(mCommands->PaletteCommands("command-palette"), this);
    // Over the top of the window, where the user's eyes are.
    palette.move(mapToGlobal(QPoint((width() - palette.width()) / 2, Px(600))));
    if (palette.exec() != QDialog::Accepted || !palette.Chosen()) return;
    // The command runs from the event loop, as a click on its menu item would run it, once the palette
    // is gone.
    QMetaObject::invokeMethod(this, std::function<void()>(palette.Chosen()->run), Qt::QueuedConnection);
}
