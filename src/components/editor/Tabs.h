#pragma once
// The tab strip: one button per tab, numbered from 1, each with its caption, a changed marker and a
// close button. It paints itself and asks its host for captions and markers through signals.
#include <QString>
#include <QWidget>

#include <cstdint>

class Tabs : public QWidget {
    Q_OBJECT
public:
    explicit Tabs(QWidget* parent = nullptr);

    void AddTabButton();
    // The button with that number goes; later buttons move down one number.
    void RemoveTabButton(int tab, bool redraw);
    void SetSelectedTab(int tab);
    int SelectedTab() const { return mSelected; }
    void SetNewTabNumber(int tab) { mNewTabNumber = tab; }
    int NewTabNumber() const { return mNewTabNumber; }
    void SetTabColor(int32_t color);
    void SetTabAccentColor(int32_t color);
    int32_t TabColor() const { return mTabColor; }
    int32_t TabAccentColor() const { return mAccentColor; }
    void SetTabModified(int tab, bool modified);
    // Repaints, asking captions and markers anew.
    void Refresh();
    int TabButtonCount() const { return mCount; }

    // --- what is painted, for tests ---
    QString Caption(int tab) const;
    bool Marker(int tab) const;
    QRect ButtonRect(int tab) const;  // empty when scrolled out of sight
    QRect CloseRect(int tab) const;

    QSize sizeHint() const override;

signals:
    void TabSelected(int tab);
    void TabCloseRequested(int tab);
    void TabCaptionNeeded(int tab, QString& caption);
    void TabModifiedQuery(int tab, int16_t& modified);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Button {
        QString caption;
        bool modified = false;
        int width = 0;
    };
    void Measure();
    void EnsureVisible(int tab);
    int TabAt(const QPoint& p) const;

    QVector<Button> mButtons;  // index tab - 1
    int mCount = 0;
    int mSelected = 0;
    int mNewTabNumber = 0;
    int32_t mTabColor = -1;
    int32_t mAccentColor = -1;
    int mScroll = 0;  // pixels scrolled to the left
    int mHover = 0;
    int mHoverClose = 0;
    int mPressedClose = 0;
};
