#pragma once
// The command palette: every command of the main window in one list, with where it sits in the menus and
// its keys. Typing filters by words in any order, ignoring case; Enter or a double click chooses the
// highlighted command, Escape closes the palette without running anything.
#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QTreeWidget;

struct PaletteCommand {
    QString caption;  // "Open From FTP"
    QString where;    // "File › Open"; empty for a command that only has keys
    QString keys;     // "Ctrl+Shift+O"
    std::function<void()> run;
};

class CommandPalette : public QDialog {
public:
    CommandPalette(std::vector<PaletteCommand> commands, QWidget* owner);

    // Whether every word of query occurs in text, ignoring case.
    static bool Matches(const QString& query, const QString& text);

    // The command chosen once the palette was accepted; none before.
    const PaletteCommand* Chosen() const { return mChosen; }
    QLineEdit* Query() const { return mQuery; }
    QTreeWidget* List() const { return mList; }
    // The captions of the rows shown now, in order.
    QStringList ShownCaptions() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Filter(const QString& query);
    void Choose();

    std::vector<PaletteCommand> mCommands;
    QLineEdit* mQuery;
    QTreeWidget* mList;
    const PaletteCommand* mChosen = nullptr;
};
