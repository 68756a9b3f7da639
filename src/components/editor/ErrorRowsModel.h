#pragma once
// The rows of the Errors pane: the lines of report text that the host hands over, shared with it as they
// are, never copied. Where each row starts is found once; a row is read only when it is painted, so the
// report of a log of a gigabyte shows at once and costs its own bytes and a number per row.
#include "components/editor/ErrorRowHtml.h"

#include <QAbstractListModel>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ErrorRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Text = std::shared_ptr<const std::string>;
    static constexpr int kHrefRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    // The rows of pieces, in order, each line of a piece a row; all marked as new, or none.
    void Show(const std::vector<Text>& pieces, bool allNew);
    // More rows at the end, marked as new until the next Show.
    void Append(Text rows);
    // Every row's text, a line each.
    QString PlainText() const;
    // The pieces shown, as they were handed over.
    std::vector<Text> Pieces() const;
    // A tip of text that wraps, as wide as the tip allows; a message of megabytes is cut as the margin's
    // tips are (TipText), since a tip is laid out whole on the window's thread.
    static QString WrappingTip(const std::string& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Piece {
        Text text;
        std::vector<uint64_t> starts;  // where each row's line starts in text
        size_t firstRow = 0;
    };
    static Piece Index(Text text, size_t firstRow);
    const ErrorRowHtml& Row(size_t row) const;

    std::vector<Piece> mPieces;
    size_t mRows = 0;
    size_t mFirstNew = SIZE_MAX;
    // The row painted last, which the next roles asked of it are read from.
    mutable size_t mReadRow = SIZE_MAX;
    mutable ErrorRowHtml mRead;
};
