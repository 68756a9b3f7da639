#include "commands/WindowCommands.h"

#include "commands/CommandContext.h"
#include "commands/CommandPalette.h"
#include "commands/CommandTable.h"
#include "commands/CommandWindow.h"
#include "platform/Twips.h"

#include <QWidget>

#include <functional>

void ShowCommandPalette(CommandContext& context) {
    QWidget* window = context.window;
    // The palette does not list itself.
    CommandPalette palette(context.commands->PaletteCommands("command-palette"), window);
    // Over the top of the window, where the user's eyes are.
    palette.move(
        window->mapToGlobal(QPoint((window->width() - palette.width()) / 2, TwipsToPixels(*window, 600))));
    if (palette.exec() != QDialog::Accepted || !palette.Chosen()) return;
    // The command runs from the event loop, as a click on its menu item would run it, once the palette
    // is gone.
    QMetaObject::invokeMethod(window, std::function<void()>(palette.Chosen()->run), Qt::QueuedConnection);
}

void ShowAbout(CommandContext& context) {
    context.shown->ShowAbout();
}

void ExitPenwick(CommandContext& context) {
    context.window->close();
}

void NothingYet(CommandContext&) {}
