/*
 * Holds one tree row per command, in the order of mCommands, so a row's index is also its
 * command's index. The rows are built once; a change of the query only hides or shows them and
 * moves the highlight to the first match. Key presses in the query line pass through the event
 * filter, which sends movement to the list and turns Enter into a choice. Choosing stores a
 * pointer to the command and accepts the dialog; running it is left to the code that opened the
 * palette.
 */
#include "commands/CommandPalette.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order must match the header labels and the texts each row is made with.
enum Column { CaptionColumn, WhereColumn, KeysColumn };
}  // namespace

// Parts of words match too: "ftp op" finds "Open From FTP". A query that is empty or all blanks
// has no words and matches every text.
bool CommandPalette::Matches(const QString& query, const QString& text) {
    const QStringList words = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words)
        if (!text.contains(word, Qt::CaseInsensitive)) return false;
    return true;
}

CommandPalette::CommandPalette(std::vector<PaletteCommand> commands, QWidget* owner)
    : QDialog(owner), mCommands(std::move(commands)) {
    setObjectName(QStringLiteral("commandPalette"));
    setWindowTitle(QStringLiteral("Command Palette"));
    mQuery = new QLineEdit(this);
    mQuery->setObjectName(QStringLiteral("query"));
    mQuery->setPlaceholderText(QStringLiteral("Type words of a command, then Enter"));
    mQuery->installEventFilter(this);
    mList = new QTreeWidget(this);
    mList->setObjectName(QStringLiteral("commands"));
    mList->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Menu"), QStringLiteral("Keys")});
    mList->setRootIsDecorated(false);
    mList->setUniformRowHeights(true);
    mList->setFocusPolicy(Qt::NoFocus);  // the keys stay in the query; Up and Down move the highlight
    mList->header()->setSectionResizeMode(CaptionColumn, QHeaderView::Stretch);
    for (const PaletteCommand& command : mCommands)
        new QTreeWidgetItem(mList, {command.caption, command.where, command.keys});
    mList->resizeColumnToContents(WhereColumn);
    mList->resizeColumnToContents(KeysColumn);
    connect(mQuery, &QLineEdit::textChanged, this, &CommandPalette::Filter);
    connect(mList, &QTreeWidget::itemActivated, this, &CommandPalette::Choose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mQuery);
    layout->addWidget(mList, 1);
    resize(560, 420);
    // Highlights the first command at once, so Enter works before anything is typed.
    Filter(QString());
}

void CommandPalette::Filter(const QString& query) {
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < mList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = mList->topLevelItem(i);
        const PaletteCommand& c = mCommands[static_cast<size_t>(i)];
        const bool shown = Matches(query, c.caption + u' ' + c.where + u' ' + c.keys);
        item->setHidden(!shown);
        if (shown && !first) first = item;
    }
    // With no match, first is null and the highlight is cleared, so Enter then does nothing.
    mList->setCurrentItem(first);
}

void CommandPalette::Choose() {
    QTreeWidgetItem* item = mList->currentItem();
    if (!item || item->isHidden()) return;
    // Points into mCommands, so it is valid only as long as the palette lives.
    mChosen = &mCommands[static_cast<size_t>(mList->indexOfTopLevelItem(item))];
    accept();
}

QStringList CommandPalette::ShownCaptions() const {
    QStringList out;
    for (int i = 0; i < mList->topLevelItemCount(); ++i)
        if (!mList->topLevelItem(i)->isHidden()) out << mList->topLevelItem(i)->text(CaptionColumn);
    return out;
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched != mQuery || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Choose();
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // The list moves its highlight over the rows shown, as if it had the keys itself.
        QKeyEvent copy(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers before it returns, so an event on the stack will do.
        QCoreApplication::sendEvent(mList, &copy);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
