#pragma once
// The Errors pane's list: a row per report line, each following its link when clicked or when Enter is
// pressed on it; F5 asks the host to look at the log again.
#include "components/editor/ErrorRowsModel.h"

#include <QListView>

class ErrorRowsView : public QListView {
    Q_OBJECT
public:
    explicit ErrorRowsView(QWidget* parent = nullptr);

    // The rows of the report's pieces, as ErrorRowsModel::Show; any HTML text as one piece.
    void Show(const std::vector<ErrorRowsModel::Text>& pieces, bool allNew = false);
    void ShowHtml(std::string html);
    // New rows at the end; a view that showed the end follows them, any other stays where it is.
    void Append(ErrorRowsModel::Text rows);

    QString PlainText() const { return mRows.PlainText(); }
    std::vector<ErrorRowsModel::Text> Pieces() const { return mRows.Pieces(); }
    // Where row is shown, in the viewport's coordinates.
    QRect RowRect(int row) const { return visualRect(mRows.index(row)); }
    int RowCount() const { return mRows.rowCount(); }

signals:
    void LinkActivated(const QString& href);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void Follow(const QModelIndex& index);

    ErrorRowsModel mRows;
};
