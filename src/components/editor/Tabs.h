#pragma once
// The tab strip: one button per tab, numbered from 1, each with its caption, a changed marker and a
// close button. It paints itself and asks its host for captions and markers through signals.
#include <QString>
#include <QVector>
#include <QWidget>

#include <cstdint>

class QFontMetrics;
class QPainter;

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
    void changeEvent(QEvent* event) override;

private:
    struct Button {
        QString caption;
        QString shown;  // the caption as painted: elided to fit
        bool modified = false;
        int width = 0;
        int x = 0;  // left edge on the unscrolled strip
    };
    void Measure();
    void MeasureButton(Button& button, const QFontMetrics& metrics) const;
    void Layout();
    void EnsureVisible(int tab);
    void ScrollTo(int x);
    void ScrollByArrow(int direction);
    void CloseTab(int tab);
    void UpdateHover(const QPoint& p);
    int TabAt(const QPoint& p) const;
    int CloseAt(const QPoint& p) const;
    int ArrowAt(const QPoint& p) const;
    bool Overflows() const;
    int ViewWidth() const;
    int MaxScroll() const;
    QRect StripRect(int tab) const;
    QRect CloseRectIn(const QRect& button) const;
    QRect ArrowRect(int direction) const;
    QColor SelectedColor() const;
    QColor AccentColor() const;
    void PaintButton(QPainter& painter, int tab) const;
    void PaintClose(QPainter& painter, int tab, const QRect& button, const QColor& ink) const;
    void PaintArrows(QPainter& painter) const;

    QVector<Button> mButtons;  // index tab - 1
    int mCount = 0;
    int mSelected = 0;
    int mNewTabNumber = 0;
    int32_t mTabColor = -1;
    int32_t mAccentColor = -1;
    bool mClosing = false;    // while the host answers a close
    int mHostSelection = -1;  // what the host selected then
    int mScroll = 0;          // pixels scrolled to the left
    int mContentWidth = 0;
    int mHover = 0;
    int mHoverClose = 0;
    int mHoverArrow = 0;  // -1 left, 1 right
    int mPressedClose = 0;
    int mPressedMiddle = 0;
};
