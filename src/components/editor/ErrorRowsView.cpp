#include "components/editor/ErrorRowsView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QScrollBar>

ErrorRowsView::ErrorRowsView(QWidget* parent) : QListView(parent) {
    // Every row is one line as high as the next: the view places millions of rows without measuring them.
    setUniformItemSizes(true);
    setModel(&mRows);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QListView::clicked, this, &ErrorRowsView::Follow);
}

void ErrorRowsView::Show(const std::vector<ErrorRowsModel::Text>& pieces, bool allNew) {
    mRows.Show(pieces, allNew);
    scrollToTop();
}

void ErrorRowsView::ShowHtml(std::string html) {
    Show({std::make_shared<const std::string>(std::move(html))});
}

void ErrorRowsView::Append(ErrorRowsModel::Text rows) {
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    mRows.Append(std::move(rows));
    if (atEnd) scrollToBottom();
}

void ErrorRowsView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Follow(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

// A row too long for the pane ends in "…": resting the mouse on it shows it whole.
bool ErrorRowsView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return QListView::viewportEvent(event);
    const QString text = index.data().toString();
    QFont font = this->font();
    if (const QVariant shown = index.data(Qt::FontRole); shown.isValid()) font = shown.value<QFont>();
    if (QFontMetrics(font).horizontalAdvance(text) + 8 <= visualRect(index).width()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help->globalPos(), ErrorRowsModel::WrappingTip(text.toStdString()), viewport());
    return true;
}

void ErrorRowsView::Follow(const QModelIndex& index) {
    const QString href = index.data(ErrorRowsModel::kHrefRole).toString();
    if (!href.isEmpty()) emit LinkActivated(href);
}
