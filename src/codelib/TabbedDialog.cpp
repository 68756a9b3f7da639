/*
 * Pairs each tab of the bar with the page at the same index in mPages, so a tab change shows that
 * page, hides the others and then emits Click.
 */
#include "codelib/TabbedDialog.h"

#include <QFrame>
#include <QTabBar>

TabbedDialog::TabbedDialog(QWidget* parent, int stripHeight) : QWidget(parent), mStripHeight(stripHeight) {
    mPanel = new QFrame(this);
    mPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    mStrip = new QTabBar(this);
    mStrip->setExpanding(false);
    mStrip->setDrawBase(false);
    connect(mStrip, &QTabBar::currentChanged, this, &TabbedDialog::TabChanged);
}

QWidget* TabbedDialog::AddTab(const QString& caption) {
    auto* page = new QWidget(this);
    page->setGeometry(rect());
    page->setVisible(mPages.empty());
    mPages.push_back(page);
    // The strip stays above the pages, which reach over it.
    mStrip->raise();
    // The first tab moves the bar's current index from -1 to 0; blocking its signal keeps Click
    // from going out, so mCurrent is read from the bar instead.
    const QSignalBlocker quiet(mStrip);
    mStrip->addTab(caption);
    mCurrent = mStrip->currentIndex();
    return page;
}

void TabbedDialog::TabChanged(int tab) {
    const int previous = mCurrent;
    mCurrent = tab;
    for (size_t i = 0; i < mPages.size(); ++i)
        mPages[i]->setVisible(static_cast<int>(i) == tab);
    emit Click(previous);
}

void TabbedDialog::resizeEvent(QResizeEvent*) {
    mStrip->setGeometry(0, 0, width(), mStripHeight);
    // Overlaps the strip by one pixel yet ends at the bottom edge: strip 24, height 400 gives top
    // 23, height 377.
    mPanel->setGeometry(0, mStripHeight - 1, width(), height() - mStripHeight + 1);
    for (QWidget* page : mPages)
        page->setGeometry(rect());
}
