/*
 * Turns the rows into a window's menus, actions and shortcuts, and then into the palette's list.
 * The constructor checks the rows, and Install relies on that to build them in a single pass.
 * mBuilt runs parallel to mRows and keeps what Install made of each row, so Install has to come
 * before PaletteCommands, which walks the built menus. The connections and palette entries made
 * for rows hold the table's address and go through Run, so the table must outlive their use.
 */
#include "commands/CommandTable.h"

#include "commands/CommandPalette.h"
#include "platform/Guarded.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>

#include <stdexcept>

namespace {
const char* const kSeparator = "-";

bool IsSeparator(const CommandRow& row) {
    return row.caption == kSeparator;
}

// A row without a run counts as a menu, so even an Idle command needs one, or Install would build
// a menu for it.
bool IsMenu(const CommandRow& row) {
    return !row.run && !IsSeparator(row);
}

// A caption as the palette shows it: without the marks of the letters Alt reaches items by.
QString Plain(QString caption) {
    // Removes each "&" that no other "&" follows: "&Open" becomes "Open", and "Find && Replace"
    // becomes "Find & Replace".
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return caption;
}

QString ShownKey(const QKeySequence& key) {
    return key.toString(QKeySequence::NativeText);
}
}  // namespace

// Rows are read as portable text, so they are written alike on every platform; only ShownKey turns
// keys into the platform's own form.
QList<QKeySequence> KeysOf(const CommandRow& row) {
    if (row.keys.empty()) return {};
    return QKeySequence::listFromString(QString::fromStdString(row.keys), QKeySequence::PortableText);
}

CommandRow MenuRow(std::string id, std::string caption, std::string place) {
    return {std::move(id), std::move(caption), std::move(place), {}, Shown::Visible, {}};
}

CommandRow SeparatorRow(std::string place) {
    return {{}, kSeparator, std::move(place), {}, Shown::Visible, {}};
}

// mBuilt takes its size from mRows, not from the emptied parameter; this needs mRows to be
// declared before mBuilt.
CommandTable::CommandTable(CommandContext context, std::vector<CommandRow> rows)
    : mContext(context), mRows(std::move(rows)), mBuilt(mRows.size()) {
    mContext.commands = this;
    Check();
}

// Stops at the first mistake it finds. Besides ids and places, it makes sure that a separator has
// a place, since Install adds it to its menu without testing for one.
void CommandTable::Check() const {
    for (size_t i = 0; i < mRows.size(); ++i) {
        const CommandRow& row = mRows[i];
        const std::string name = row.id.empty() ? "a line of " + row.place : row.id;
        // Both sides are yes or no, so this catches a command or menu without an id as well as a
        // separator with one.
        if (row.id.empty() != IsSeparator(row)) throw std::logic_error("Only a separator has no id: " + name);
        for (size_t before = 0; before < i; ++before)
            if (!row.id.empty() && mRows[before].id == row.id)
                throw std::logic_error("Two commands are called " + row.id);
        if (row.place.empty()) {
            if (IsSeparator(row)) throw std::logic_error("A separator is in no menu");
            continue;
        }
        // Looks only at rows before this one. With "file" at 0 and "open" at 1, the search for
        // "open" stops at 0; if "open" came first, it would reach i and throw. A menu cannot be
        // its own place either.
        size_t menu = 0;
        while (menu < i && !(IsMenu(mRows[menu]) && mRows[menu].id == row.place))
            ++menu;
        if (menu == i) throw std::logic_error(name + " is in " + row.place + ", which is no menu before it");
    }
}

// An empty id never matches, or it would find the first separator. Find has the same rule but
// answers null where this throws.
size_t CommandTable::IndexOf(std::string_view id) const {
    for (size_t i = 0; i < mRows.size(); ++i)
        if (!id.empty() && mRows[i].id == id) return i;
    throw std::logic_error("No command is called " + std::string(id));
}

const CommandRow* CommandTable::Find(std::string_view id) const {
    for (const CommandRow& row : mRows)
        if (!id.empty() && row.id == id) return &row;
    return nullptr;
}

// Null until Install has run, though an unknown id throws even then.
QAction* CommandTable::Action(std::string_view id) const {
    return mBuilt[IndexOf(id)].action;
}

QMenu* CommandTable::Menu(std::string_view id) const {
    return mBuilt[IndexOf(id)].menu;
}

void CommandTable::Run(std::string_view id) {
    const CommandRow& row = mRows[IndexOf(id)];
    // This and the look-up above stand outside Guarded, so a wrong id reaches the caller as an
    // exception; only what the command itself raises is handled there.
    if (!row.run) throw std::logic_error(row.id + " is a menu, not a command");
    Guarded(mContext.platform, mContext.window, [&] { row.run(mContext); });
}

void CommandTable::Install(QMainWindow& window) {
    for (size_t i = 0; i < mRows.size(); ++i) {
        const CommandRow& row = mRows[i];
        Built& built = mBuilt[i];
        // The menu is already built, because Check lets no row come before its place. Null means a
        // menu of the bar or a key command of the window.
        QMenu* menu = row.place.empty() ? nullptr : mBuilt[IndexOf(row.place)].menu;
        const QString caption = QString::fromStdString(row.caption);
        if (IsSeparator(row)) {
            built.action = menu->addSeparator();
        } else if (IsMenu(row)) {
            built.menu = menu ? menu->addMenu(caption) : window.menuBar()->addMenu(caption);
            built.action = built.menu->menuAction();
        } else if (menu) {
            built.action = menu->addAction(caption);
            built.action->setShortcuts(KeysOf(row));
            // A hidden item's keys still reach its command, through a shortcut of the window.
            if (row.shown != Shown::Visible && !row.keys.empty()) {
                // Qt disables an invisible action along with its keys, so this shortcut does not
                // compete with the action's own.
                auto* keys = new QShortcut(&window);
                keys->setKeys(KeysOf(row));
                QObject::connect(keys, &QShortcut::activated, &window, [this, i] { Run(mRows[i].id); });
            }
        } else {
            // A key command of the window alone: it answers its keys wherever the focus is in the window.
            built.action = new QAction(caption, &window);
            built.action->setShortcuts(KeysOf(row));
            window.addAction(built.action);
        }
        built.action->setObjectName(QString::fromStdString(row.id));
        built.action->setVisible(row.shown == Shown::Visible);
        // Menus and separators have no run and are left unconnected. The lambda keeps the index,
        // which stays right because the rows do not change after construction.
        if (row.run)
            QObject::connect(built.action, &QAction::triggered, &window, [this, i] { Run(mRows[i].id); });
    }
}

// An empty leftOut leaves nothing out, since the rows compared with it all have ids.
std::vector<PaletteCommand> CommandTable::PaletteCommands(std::string_view leftOut) {
    std::vector<PaletteCommand> out;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].place.empty() && IsMenu(mRows[i]))
            AddPaletteItems(i, Plain(QString::fromStdString(mRows[i].caption)), leftOut, out);
    // value(0) gives an empty sequence for a row without keys, where indexing the empty list would
    // be out of range.
    for (const CommandRow& row : mRows)
        if (row.place.empty() && row.run && row.shown != Shown::Idle && row.id != leftOut)
            out.push_back({Plain(QString::fromStdString(row.caption)), QString(),
                           ShownKey(KeysOf(row).value(0)), [this, id = row.id] { Run(id); }});
    return out;
}

void CommandTable::AddPaletteItems(size_t menuRow, const QString& where, std::string_view leftOut,
                                   std::vector<PaletteCommand>& out) {
    // The menu as it is now: File > Recent holds the files of this run.
    for (QAction* action : mBuilt[menuRow].menu->actions()) {
        if (action->isSeparator()) continue;
        if (action->menu()) {
            // Finds the submenu's row by its built menu. A submenu that no row made is passed over
            // with all its items.
            size_t sub = 0;
            while (sub < mRows.size() && mBuilt[sub].menu != action->menu())
                ++sub;
            if (sub < mRows.size())
                AddPaletteItems(sub, where + QStringLiteral(" › ") + Plain(action->text()), leftOut, out);
            continue;
        }
        size_t i = 0;
        while (i < mRows.size() && mBuilt[i].action != action)
            ++i;
        const QString keys = ShownKey(action->shortcut());
        // No row made this action, so it is triggered directly. It may be deleted while the
        // palette's list still exists; the QPointer then turns null and the entry does nothing.
        if (i == mRows.size()) {
            out.push_back({Plain(action->text()), where, keys, [item = QPointer<QAction>(action)] {
                               if (item) item->trigger();
                           }});
        } else if (mRows[i].shown != Shown::Idle && mRows[i].id != leftOut) {
            out.push_back({Plain(action->text()), where, keys, [this, id = mRows[i].id] { Run(id); }});
        }
    }
}
