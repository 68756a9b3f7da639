#pragma once
// A tabbed dialog control: a strip of tabs over a panel. Every tab's page covers the whole control,
// strip included, so the controls of a page are placed in the control's own coordinates; only the
// current tab's page is shown.
#include <QWidget>

#include <vector>

class QFrame;
class QTabBar;

class TabbedDialog : public QWidget {
    Q_OBJECT
public:
    TabbedDialog(QWidget* parent, int stripHeight);

    // A new tab at the end; answers the page that holds its controls.
    QWidget* AddTab(const QString& caption);
    // The current tab, counting from 0.
    int Tab() const { return mCurrent; }
    QTabBar* Strip() const { return mStrip; }

signals:
    // The current tab changed; previousTab is the one that was current before.
    void Click(int previousTab);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void TabChanged(int tab);

    QTabBar* mStrip = nullptr;
    QFrame* mPanel = nullptr;
    std::vector<QWidget*> mPages;
    int mCurrent = -1;
    int mStripHeight = 0;
};
