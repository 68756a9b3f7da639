/*
 * Serves the lines of shared report texts as list rows without copying the texts. Show and Append
 * scan each piece once for where its rows start and number them on from the rows before, so a row
 * number leads by binary search to its piece and from there to an offset. A line is parsed only
 * when data or PlainText asks for it, and the last one parsed is kept for the next role asked of
 * that row.
 */
#include "components/editor/ErrorRowsModel.h"

#include "platform/TipText.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <algorithm>
#include <cstring>

QString ErrorRowsModel::WrappingTip(const std::string& text) {
    return TipText::Message(text);
}

ErrorRowsModel::Piece ErrorRowsModel::Index(Text text, size_t firstRow) {
    Piece piece{std::move(text), {}, firstRow};
    const char* const begin = piece.text->data();
    const char* const end = begin + piece.text->size();
    // Room for every line at once: growing the list of a million rows would hold it twice for a moment.
    piece.starts.reserve(size_t(std::count(begin, end, '\n')) + 1);
    // Only lines that are rows are noted: "a", an empty line and "b" give the offsets 0 and 3. A
    // last line without a break ends with the text.
    for (const char* line = begin; line < end;) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        if (!lineEnd) lineEnd = end;
        if (ErrorRowHtml::IsRow({line, size_t(lineEnd - line)}))
            piece.starts.push_back(uint64_t(line - begin));
        line = lineEnd + 1;
    }
    return piece;
}

void ErrorRowsModel::Show(const std::vector<Text>& pieces, bool allNew) {
    beginResetModel();
    mPieces.clear();
    mRows = 0;
    // Row numbers now stand for other lines, so the row kept from before must not answer for them.
    mReadRow = SIZE_MAX;
    for (const Text& text : pieces) {
        if (!text) continue;
        mPieces.push_back(Index(text, mRows));
        mRows += mPieces.back().starts.size();
    }
    mFirstNew = allNew ? 0 : SIZE_MAX;
    endResetModel();
}

void ErrorRowsModel::Append(Text rows) {
    if (!rows) return;
    Piece piece = Index(std::move(rows), mRows);
    if (piece.starts.empty()) return;
    const size_t added = piece.starts.size();
    beginInsertRows({}, int(mRows), int(mRows + added - 1));
    // The earliest new row stays the mark: after 10 old rows an Append sets it to 10, and a later
    // one at 12 leaves it there.
    mFirstNew = std::min(mFirstNew, mRows);
    mPieces.push_back(std::move(piece));
    mRows += added;
    endInsertRows();
}

int ErrorRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(std::min<size_t>(mRows, INT32_MAX));
}

// The reference is to the one row kept: asking for another row overwrites it.
const ErrorRowHtml& ErrorRowsModel::Row(size_t row) const {
    if (row == mReadRow) return mRead;
    // The last piece that starts at or before the row holds it. Pieces of 3, 0 and 2 rows start at
    // 0, 3 and 3, so row 3 passes over the empty piece to the third.
    const auto piece = std::prev(std::upper_bound(mPieces.begin(), mPieces.end(), row,
                                                  [](size_t r, const Piece& p) { return r < p.firstRow; }));
    const std::string& text = *piece->text;
    const size_t start = piece->starts[row - piece->firstRow];
    const size_t end = std::min(text.find('\n', start), text.size());
    mRead = ErrorRowHtml::Parse(std::string_view(text).substr(start, end - start));
    mReadRow = row;
    return mRead;
}

QVariant ErrorRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= mRows) return {};
    const size_t row = size_t(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(Row(row).text);
    case Qt::ToolTipRole:
        // A row whose message was cut holds the whole in its title.
        if (Row(row).title.empty()) return {};
        return WrappingTip(Row(row).title);
    case kHrefRole:
        return QString::fromUtf8(Row(row).href);
    case Qt::ForegroundRole:
        if (Row(row).href.empty()) return {};
        return QApplication::palette().brush(QPalette::Link);
    case Qt::FontRole:
        if (row < mFirstNew) return {};
        {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
    default:
        return {};
    }
}

std::vector<ErrorRowsModel::Text> ErrorRowsModel::Pieces() const {
    std::vector<Text> pieces;
    for (const Piece& piece : mPieces)
        pieces.push_back(piece.text);
    return pieces;
}

QString ErrorRowsModel::PlainText() const {
    QStringList rows;
    for (size_t row = 0; row < mRows; ++row)
        rows.push_back(QString::fromUtf8(Row(row).text));
    return rows.join(u'\n');
}
