#pragma once
// The Errors pane's list: a row per report line, each following its link when clicked or when Enter is
// pressed on it. Rows are all one line high, so the view knows where any row is without measuring the
// others: it paints the rows in sight and nothing else, and a report of millions of rows opens, scrolls
// and grows as fast as one of ten.
#include "components/editor/ErrorRowsModel.h"

#include <QAbstractScrollArea>

class ErrorRowsView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ErrorRowsView(QWidget* parent = nullptr);

    // The rows of the report's pieces, as ErrorRowsModel::Show; any HTML text as one piece.
    void Show(const std::vector<ErrorRowsModel::Text>& pieces, bool allNew = false);
    void ShowHtml(std::string html);
    // New rows at the end; a view that showed the end follows them, any other stays where it is.
    void Append(ErrorRowsModel::Text rows);

    const QAbstractItemModel* model() const { return &mRows; }
    QString PlainText() const { return mRows.PlainText(); }
    std::vector<ErrorRowsModel::Text> Pieces() const { return mRows.Pieces(); }
    int RowCount() const { return mRows.rowCount(); }
    // Where row is shown, in the viewport's coordinates.
    QRect RowRect(int row) const;
    int CurrentRow() const { return mCurrent; }

signals:
    void LinkActivated(const QString& href);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int RowHeight() const;
    int RowsInSight() const;
    int RowAt(QPoint point) const;
    void UpdateScrollRange();
    void SetCurrent(int row);
    void Follow(int row);
    void ShowTip(const class QHelpEvent& help);

    ErrorRowsModel mRows;
    int mCurrent = -1;
};
