#pragma once
// The commands of a window, one row each: what the row says (caption, place in the menus, keys) builds the
// window's menus, its key commands and the command palette's list, and the row's run is the command.
// Code and tests run a command by its id.
#include "commands/CommandContext.h"

#include <QKeySequence>
#include <QList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
struct PaletteCommand;

using CommandRun = std::function<void(CommandContext&)>;

// How a row shows in its menu.
enum class Shown {
    Visible,  // an item the user sees
    Hidden,   // never shown, yet its keys run it and the palette lists it
    Idle,     // hidden, and left out of the palette too: nothing is behind it yet
};

struct CommandRow {
    std::string id;       // "save-as": what code and tests call the command; never shown, never stored
    std::string caption;  // "Save Tab as..."; "&" marks the letter that Alt reaches it by
    // The id of the menu the row is an item of; none for a menu of the bar, or for a key command of the
    // window alone (which the palette lists after the menus).
    std::string place;
    std::string keys;  // "Ctrl+Tab; Ctrl+PgDown": the first is the one the menu and the palette show
    Shown shown = Shown::Visible;
    CommandRun run;  // none: the row is a menu, and the rows that name it as their place are its items
};

// A menu: of the bar, or a submenu of the menu with the id place.
CommandRow MenuRow(std::string id, std::string caption, std::string place = {});
// A line between the items of a menu.
CommandRow SeparatorRow(std::string place);
// The keys a row names, none for a row without keys.
QList<QKeySequence> KeysOf(const CommandRow& row);

class CommandTable {
public:
    // The context's table is this one. Rows in menu order: a menu's row comes before its items. A row that
    // names a place which no menu row before it has, or an id given twice, is a mistake of the program:
    // std::logic_error.
    CommandTable(CommandContext context, std::vector<CommandRow> rows);
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;

    // Makes the rows the window's: its menu bar, the items, and its key commands. Once.
    void Install(QMainWindow& window);

    // Runs the command as choosing it does: a failure it raises is shown to the user, never a crash. An
    // id that no row has is a mistake of the program: std::logic_error.
    void Run(std::string_view id);
    const CommandRow* Find(std::string_view id) const;
    const std::vector<CommandRow>& Rows() const { return mRows; }
    // What Install made of a row: the item or the window's key command; for a menu, its item in the menu
    // above.
    QAction* Action(std::string_view id) const;
    QMenu* Menu(std::string_view id) const;

    // The palette's list: the items of the menus in menu order, hidden ones and what a menu was filled
    // with later (File > Recent) included, then the window's key commands. Idle rows and the row
    // leftOut are not listed.
    std::vector<PaletteCommand> PaletteCommands(std::string_view leftOut);

private:
    struct Built {
        QAction* action = nullptr;
        QMenu* menu = nullptr;
    };
    size_t IndexOf(std::string_view id) const;
    void Check() const;
    void AddPaletteItems(size_t menuRow, const QString& where, std::string_view leftOut,
                         std::vector<PaletteCommand>& out);

    CommandContext mContext;
    std::vector<CommandRow> mRows;
    std::vector<Built> mBuilt;  // by row
};
