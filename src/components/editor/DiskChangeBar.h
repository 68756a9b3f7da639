#pragma once
// The bar over the editor that says a tab's file changed on disk, or went away, while the tab holds
// changes of its own, and offers what can be done: Reload (the file's text in place of the tab's) and
// Keep mine (the tab's text stays, and the next save writes it without asking). The host shows it for
// the tab it belongs to and hides it for every other.
#include <QWidget>

class QLabel;
class QPushButton;

class DiskChangeBar : public QWidget {
    Q_OBJECT
public:
    explicit DiskChangeBar(QWidget* parent = nullptr);

    // Shows the bar with this message; Reload is offered only when there is a file to reload from.
    void Open(const QString& message, bool offerReload);
    void Close();
    QString Message() const;

    QPushButton* ReloadButton() const { return mReload; }
    QPushButton* KeepMineButton() const { return mKeepMine; }

signals:
    void ReloadChosen();
    void KeepMineChosen();

private:
    QLabel* mMessage;
    QPushButton* mReload;
    QPushButton* mKeepMine;
};
