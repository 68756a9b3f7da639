/*
 * Paints a list of equally high rows from the model and turns mouse and keys into a current row
 * and followed links. The vertical scroll bar counts rows, not pixels: its value is the first row
 * in sight, and painting, hit testing and scrolling all reckon from it. Its range is set anew when
 * the model or the size changes. Clicks and keys move the current row through SetCurrent, which
 * also scrolls it into sight, while Follow emits the row's link.
 */
#include "components/editor/ErrorRowsView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kMargin = 4;  // around a row's text

QFont BoldOf(QFont font) {
    font.setBold(true);
    return font;
}

}  // namespace

ErrorRowsView::ErrorRowsView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setAccessibleName(QStringLiteral("Errors"));
    // The model emits these from within its Show and Append, once its rows are counted, so the
    // range is already the new one when those calls return to the view.
    connect(&mRows, &QAbstractItemModel::modelReset, this, [this] { UpdateScrollRange(); });
    connect(&mRows, &QAbstractItemModel::rowsInserted, this, [this] { UpdateScrollRange(); });
}

void ErrorRowsView::Show(const std::vector<ErrorRowsModel::Text>& pieces, bool allNew) {
    mRows.Show(pieces, allNew);
    mCurrent = -1;
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void ErrorRowsView::ShowHtml(std::string html) {
    Show({std::make_shared<const std::string>(std::move(html))});
}

void ErrorRowsView::Append(ErrorRowsModel::Text rows) {
    QScrollBar* bar = verticalScrollBar();
    // Asked before the rows go in, since they raise the maximum. A list that fits whole has value
    // and maximum 0 and so counts as at its end.
    const bool atEnd = bar->value() == bar->maximum();
    mRows.Append(std::move(rows));
    if (atEnd) bar->setValue(bar->maximum());
    viewport()->update();
}

int ErrorRowsView::RowHeight() const {
    // The higher of the two fonts, so that bold new rows and plain old ones share one height.
    return std::max(fontMetrics().height(), QFontMetrics(BoldOf(font())).height()) + kMargin;
}

int ErrorRowsView::RowsInSight() const {
    return std::max(1, viewport()->height() / RowHeight());
}

QRect ErrorRowsView::RowRect(int row) const {
    return {0, (row - verticalScrollBar()->value()) * RowHeight(), viewport()->width(), RowHeight()};
}

int ErrorRowsView::RowAt(QPoint point) const {
    // Division rounds towards zero: with rows 20 high, y = -5 would give 0 and name the first row
    // in sight.
    if (point.y() < 0) return -1;
    const int row = verticalScrollBar()->value() + point.y() / RowHeight();
    return row < RowCount() ? row : -1;
}

void ErrorRowsView::UpdateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, RowCount() - RowsInSight()));
    bar->setPageStep(RowsInSight());
    bar->setSingleStep(1);
}

void ErrorRowsView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void ErrorRowsView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int first = verticalScrollBar()->value();
    // One row more than fits whole: a viewport 210 high with rows of 20 holds 10, and the eleventh
    // shows cut at the bottom.
    const int last = std::min(RowCount(), first + RowsInSight() + 1);
    const QPalette& colours = palette();
    for (int row = first; row < last; ++row) {
        const QModelIndex index = mRows.index(row);
        const QRect rect = RowRect(row);
        const bool current = row == mCurrent;
        if (current)
            painter.fillRect(
                rect, colours.brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        const QVariant font = index.data(Qt::FontRole);
        // Set before the text is cut below, as the painter's metrics follow its font and bold text
        // is wider.
        painter.setFont(font.isValid() ? font.value<QFont>() : this->font());
        const QVariant link = index.data(Qt::ForegroundRole);
        painter.setPen(current          ? colours.color(QPalette::HighlightedText)
                       : link.isValid() ? link.value<QBrush>().color()
                                        : colours.color(QPalette::Text));
        const QRect text = rect.adjusted(kMargin, 0, -kMargin, 0);
        painter.drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }
}

void ErrorRowsView::SetCurrent(int row) {
    // Without rows the clamp below would have its upper bound, -1, under its lower one, which
    // std::clamp does not allow.
    if (RowCount() == 0) return;
    mCurrent = std::clamp(row, 0, RowCount() - 1);
    QScrollBar* bar = verticalScrollBar();
    if (mCurrent < bar->value()) bar->setValue(mCurrent);
    // Scrolls just far enough to make the row the last in sight: with 20 in sight, row 25 puts row
    // 6 at the top.
    if (mCurrent >= bar->value() + RowsInSight()) bar->setValue(mCurrent - RowsInSight() + 1);
    viewport()->update();
}

void ErrorRowsView::Follow(int row) {
    const QString href = mRows.index(row).data(ErrorRowsModel::kHrefRole).toString();
    if (!href.isEmpty()) emit LinkActivated(href);
}

void ErrorRowsView::mousePressEvent(QMouseEvent* event) {
    const int row = RowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || row < 0) return QAbstractScrollArea::mousePressEvent(event);
    // This may scroll, when the row clicked is the one cut at the bottom; Follow still gets the
    // right row because its number was found before.
    SetCurrent(row);
    Follow(row);
}

// A row with a link shows the pointing hand, as links do.
void ErrorRowsView::mouseMoveEvent(QMouseEvent* event) {
    const int row = RowAt(event->position().toPoint());
    const bool link = row >= 0 && !mRows.index(row).data(ErrorRowsModel::kHrefRole).toString().isEmpty();
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ErrorRowsView::keyPressEvent(QKeyEvent* event) {
    // With no current row, keys count from just above the first row in sight: if that is row 40,
    // Down goes to 40 and, with 20 in sight, Page Down to 59. Steps past either end are clamped by
    // SetCurrent.
    const int from = mCurrent < 0 ? verticalScrollBar()->value() - 1 : mCurrent;
    switch (event->key()) {
    case Qt::Key_Down:
        return SetCurrent(from + 1);
    case Qt::Key_Up:
        return SetCurrent(mCurrent < 0 ? verticalScrollBar()->value() : from - 1);
    case Qt::Key_PageDown:
        return SetCurrent(from + RowsInSight());
    case Qt::Key_PageUp:
        return SetCurrent(from - RowsInSight());
    case Qt::Key_Home:
        return SetCurrent(0);
    case Qt::Key_End:
        return SetCurrent(RowCount() - 1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mCurrent >= 0) return Follow(mCurrent);
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool ErrorRowsView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
    ShowTip(*static_cast<QHelpEvent*>(event));
    return true;
}

// A row whose message was cut holds the whole in its title; a row too long for the pane ends in "…".
// Resting the mouse on either shows it whole.
void ErrorRowsView::ShowTip(const QHelpEvent& help) {
    const int row = RowAt(help.pos());
    QString tip;
    if (row >= 0) {
        const QModelIndex index = mRows.index(row);
        tip = index.data(Qt::ToolTipRole).toString();
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : this->font());
        const QString text = index.data().toString();
        // Measured with the font and width paintEvent uses, so the tip comes up for the rows that
        // are cut there.
        if (tip.isEmpty() && metrics.horizontalAdvance(text) > viewport()->width() - 2 * kMargin)
            tip = ErrorRowsModel::WrappingTip(text.toStdString());
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help.globalPos(), tip, viewport());
}
