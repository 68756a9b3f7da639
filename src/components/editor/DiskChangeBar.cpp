/*
 * Builds a hidden one-row strip, a message beside two buttons, whose clicks are passed on as the
 * bar's own signals; it changes no text or file itself. Open fills and shows the strip, and Close
 * only hides it, so Message still returns the last text afterwards.
 */
#include "components/editor/DiskChangeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

DiskChangeBar::DiskChangeBar(QWidget* parent)
    : QWidget(parent), mMessage(new QLabel), mReload(new QPushButton(QStringLiteral("&Reload"))),
      mKeepMine(new QPushButton(QStringLiteral("&Keep mine"))) {
    setObjectName(QStringLiteral("DiskChangeBar"));
    // The colours of a warning, so that the bar is told apart from the text under it.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 243, 205));
    colours.setColor(QPalette::WindowText, QColor(102, 77, 3));
    setPalette(colours);
    mMessage->setTextFormat(Qt::PlainText);  // a file name is never markup
    mReload->setToolTip(QStringLiteral("Show the file as it is on disk; this tab's changes go"));
    mKeepMine->setToolTip(QStringLiteral("Keep this tab's text; the next save writes it over the file"));
    // Adding the label and buttons to this layout makes them children of the bar, which then
    // deletes them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 6, 3);
    row->addWidget(mMessage, 1);
    row->addWidget(mReload);
    row->addWidget(mKeepMine);
    connect(mReload, &QPushButton::clicked, this, &DiskChangeBar::ReloadChosen);
    connect(mKeepMine, &QPushButton::clicked, this, &DiskChangeBar::KeepMineChosen);
    hide();
}

void DiskChangeBar::Open(const QString& message, bool offerReload) {
    mMessage->setText(message);
    // Set on every call, so a button hidden by one message comes back with the next that offers
    // it.
    mReload->setVisible(offerReload);
    show();
}

void DiskChangeBar::Close() {
    hide();
}

QString DiskChangeBar::Message() const {
    return mMessage->text();
}
