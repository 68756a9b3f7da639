#include "components/editor/Tabs.h"

#include "platform/TipText.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Geometry in pixels, for a strip about 25 px high.
constexpr int kPadLeft = 10;
constexpr int kMarkerSize = 6;
constexpr int kMarkerGap = 5;
constexpr int kCloseGap = 6;
constexpr int kCloseSize = 16;
constexpr int kPadRight = 4;
constexpr int kMinButtonWidth = 60;
constexpr int kMaxCaptionWidth = 180;
constexpr int kAccentHeight = 3;
constexpr int kArrowWidth = 16;
constexpr int kWheelStep = 48;  // pixels per wheel notch

QColor FromRgb(int32_t c) {
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// a with amount (0..1) of b mixed in: shades that follow whatever palette the host set.
QColor Blend(const QColor& a, const QColor& b, double amount) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * amount,
                            a.greenF() + (b.greenF() - a.greenF()) * amount,
                            a.blueF() + (b.blueF() - a.blueF()) * amount);
}

// Dark ink on light buttons, light ink on dark ones.
QColor InkOn(const QColor& background, const QColor& usual) {
    return background.lightnessF() < 0.45 ? QColor(Qt::white) : usual;
}
}  // namespace

Tabs::Tabs(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // Reached with the Tab key; a click on a tab leaves the focus in the editor where it is useful.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    if (f.pointSizeF() < 9 || f.pointSizeF() > 10) f.setPointSizeF(9);
    setFont(f);
}

QSize Tabs::sizeHint() const {
    return QSize(400, 25);
}

// --- buttons ---

void Tabs::AddTabButton() {
    mButtons.append(Button());
    mCount = static_cast<int>(mButtons.size());
    MeasureButton(mButtons.last(), fontMetrics());
    Layout();
    update();
}

void Tabs::RemoveTabButton(int tab, bool redraw) {
    if (tab < 1 || tab > mCount) return;
    mButtons.remove(tab - 1);
    mCount = static_cast<int>(mButtons.size());
    // The same document stays selected under its new number; a removed selection is the host's to replace.
    if (mSelected > tab)
        --mSelected;
    else if (mSelected == tab)
        mSelected = 0;
    mPressedClose = mPressedMiddle = 0;
    Layout();
    // The next button slides under the mouse: its close button lights up for a quick second close.
    mHover = mHoverClose = mHoverArrow = 0;
    if (underMouse()) UpdateHover(mapFromGlobal(QCursor::pos()));
    if (redraw) update();
}

void Tabs::SetSelectedTab(int tab) {
    if (mClosing) mHostSelection = tab;
    mSelected = std::max(tab, 0);
    EnsureVisible(mSelected);
    update();
}

void Tabs::SetTabColor(int32_t color) {
    mTabColor = color;
    update();
}

void Tabs::SetTabAccentColor(int32_t color) {
    mAccentColor = color;
    update();
}

void Tabs::SetTabModified(int tab, bool modified) {
    if (tab < 1 || tab > mCount || mButtons[tab - 1].modified == modified) return;
    mButtons[tab - 1].modified = modified;
    MeasureButton(mButtons[tab - 1], fontMetrics());
    Layout();
    update();
}

void Tabs::Refresh() {
    // Runs on every tab switch: only a caption or marker that changed is measured again.
    const QFontMetrics metrics = fontMetrics();
    bool changed = false;
    for (int tab = 1; tab <= mCount; ++tab) {
        QString caption = mButtons[tab - 1].caption;
        int16_t modified = 0;
        emit TabCaptionNeeded(tab, caption);
        emit TabModifiedQuery(tab, modified);
        if (tab > mCount) break;  // the host removed buttons while answering
        Button& b = mButtons[tab - 1];
        if (caption == b.caption && (modified != 0) == b.modified) continue;
        b.caption = std::move(caption);
        b.modified = modified != 0;
        MeasureButton(b, metrics);
        changed = true;
    }
    if (changed) Layout();
    update();
}

// --- what is painted ---

QString Tabs::Caption(int tab) const {
    return tab >= 1 && tab <= mCount ? mButtons[tab - 1].caption : QString();
}

bool Tabs::Marker(int tab) const {
    return tab >= 1 && tab <= mCount && mButtons[tab - 1].modified;
}

QRect Tabs::ButtonRect(int tab) const {
    if (tab < 1 || tab > mCount) return QRect();
    return StripRect(tab).intersected(QRect(0, 0, ViewWidth(), height()));
}

QRect Tabs::CloseRect(int tab) const {
    if (tab < 1 || tab > mCount) return QRect();
    return CloseRectIn(StripRect(tab)).intersected(QRect(0, 0, ViewWidth(), height()));
}

// --- layout ---

void Tabs::Measure() {
    const QFontMetrics metrics = fontMetrics();
    for (Button& b : mButtons)
        MeasureButton(b, metrics);
    Layout();
}

void Tabs::MeasureButton(Button& button, const QFontMetrics& metrics) const {
    // A tab whose file has no name yet gets a quiet stand-in rather than a blank button.
    button.shown = button.caption.isEmpty()
                       ? QStringLiteral("untitled")
                       : metrics.elidedText(button.caption, Qt::ElideRight, kMaxCaptionWidth);
    const int marker = button.modified ? kMarkerSize + kMarkerGap : 0;
    const int text = metrics.horizontalAdvance(button.shown);
    button.width = std::max(kMinButtonWidth, kPadLeft + marker + text + kCloseGap + kCloseSize + kPadRight);
}

void Tabs::Layout() {
    int x = 0;
    for (Button& b : mButtons) {
        b.x = x;
        x += b.width;
    }
    mContentWidth = x;
    ScrollTo(mScroll);
}

bool Tabs::Overflows() const {
    return mContentWidth > width();
}

int Tabs::ViewWidth() const {
    return std::max(0, width() - (Overflows() ? 2 * kArrowWidth : 0));
}

int Tabs::MaxScroll() const {
    return std::max(0, mContentWidth - ViewWidth());
}

void Tabs::ScrollTo(int x) {
    const int scroll = std::clamp(x, 0, MaxScroll());
    if (scroll == mScroll) return;
    mScroll = scroll;
    update();
}

void Tabs::EnsureVisible(int tab) {
    if (tab < 1 || tab > mCount) return;
    const Button& b = mButtons[tab - 1];
    int scroll = mScroll;
    if (b.x + b.width > scroll + ViewWidth()) scroll = b.x + b.width - ViewWidth();
    if (b.x < scroll) scroll = b.x;  // a button wider than the view shows its start
    ScrollTo(scroll);
}

// The arrows step one button at a time: the next one hidden on that side comes fully into view.
void Tabs::ScrollByArrow(int direction) {
    if (direction < 0) {
        for (int i = mCount - 1; i >= 0; --i) {
            if (mButtons[i].x < mScroll) return ScrollTo(mButtons[i].x);
        }
    } else {
        for (const Button& b : mButtons) {
            if (b.x + b.width > mScroll + ViewWidth()) return ScrollTo(b.x + b.width - ViewWidth());
        }
    }
}

QRect Tabs::StripRect(int tab) const {
    const Button& b = mButtons[tab - 1];
    return QRect(b.x - mScroll, 0, b.width, height());
}

QRect Tabs::CloseRectIn(const QRect& button) const {
    return QRect(button.x() + button.width() - kPadRight - kCloseSize, (height() - kCloseSize) / 2,
                 kCloseSize, kCloseSize);
}

QRect Tabs::ArrowRect(int direction) const {
    if (!Overflows()) return QRect();
    return QRect(ViewWidth() + (direction < 0 ? 0 : kArrowWidth), 0, kArrowWidth, height());
}

int Tabs::TabAt(const QPoint& p) const {
    if (p.x() < 0 || p.x() >= ViewWidth() || p.y() < 0 || p.y() >= height()) return 0;
    const int x = p.x() + mScroll;
    // Buttons sit edge to edge in order, so the first one ending after x holds it.
    auto it = std::upper_bound(mButtons.begin(), mButtons.end(), x,
                               [](int x, const Button& b) { return x < b.x + b.width; });
    return it == mButtons.end() ? 0 : static_cast<int>(it - mButtons.begin()) + 1;
}

int Tabs::CloseAt(const QPoint& p) const {
    const int tab = TabAt(p);
    return tab != 0 && CloseRect(tab).contains(p) ? tab : 0;
}

int Tabs::ArrowAt(const QPoint& p) const {
    if (ArrowRect(-1).contains(p)) return -1;
    if (ArrowRect(1).contains(p)) return 1;
    return 0;
}

// --- painting ---

QColor Tabs::SelectedColor() const {
    return mTabColor == -1 ? palette().color(QPalette::Base) : FromRgb(mTabColor);
}

QColor Tabs::AccentColor() const {
    return mAccentColor == -1 ? palette().color(QPalette::Highlight) : FromRgb(mAccentColor);
}

void Tabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor strip = palette().color(QPalette::Window);
    painter.fillRect(rect(), strip);
    painter.fillRect(0, height() - 1, width(), 1, Blend(strip, palette().color(QPalette::WindowText), 0.15));
    painter.setClipRect(0, 0, ViewWidth(), height());
    // Only the buttons in sight: a strip of 200 costs no more to paint than one of 10.
    for (int tab = std::max(1, TabAt(QPoint(0, 0))); tab <= mCount; ++tab) {
        if (mButtons[tab - 1].x - mScroll >= ViewWidth()) break;
        PaintButton(painter, tab);
    }
    painter.setClipping(false);
    if (Overflows()) PaintArrows(painter);
}

void Tabs::PaintButton(QPainter& painter, int tab) const {
    const Button& b = mButtons[tab - 1];
    const QRect r = StripRect(tab);
    const QColor strip = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    QColor ink = text;
    if (tab == mSelected) {
        const QColor fill = SelectedColor();
        painter.fillRect(r, fill);
        painter.fillRect(r.x(), 0, r.width(), kAccentHeight, AccentColor());
        ink = InkOn(fill, text);
        if (hasFocus()) {
            QColor ring = AccentColor();
            ring.setAlphaF(0.6);
            painter.setPen(ring);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r.adjusted(1, kAccentHeight, -2, -2));
        }
    } else {
        if (tab == mHover) painter.fillRect(r.adjusted(0, 0, 0, -1), Blend(strip, text, 0.08));
        ink = Blend(strip, text, 0.8);  // unselected captions step back a little
        // A thin divider, left out beside the selected button, which needs none.
        if (tab + 1 != mSelected && tab != mCount)
            painter.fillRect(r.x() + r.width() - 1, 6, 1, r.height() - 12, Blend(strip, text, 0.2));
    }
    int x = r.x() + kPadLeft;
    if (b.modified) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(x, (height() - kMarkerSize) / 2.0, kMarkerSize, kMarkerSize));
        painter.setRenderHint(QPainter::Antialiasing, false);
        x += kMarkerSize + kMarkerGap;
    }
    painter.save();
    if (b.caption.isEmpty()) {
        QFont italic = painter.font();
        italic.setItalic(true);
        painter.setFont(italic);
        ink.setAlphaF(0.6);
    }
    painter.setPen(ink);
    const QRect textRect(x, 0, r.x() + r.width() - kPadRight - kCloseSize - kCloseGap - x, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, b.shown);
    painter.restore();
    PaintClose(painter, tab, r, ink);
}

void Tabs::PaintClose(QPainter& painter, int tab, const QRect& button, const QColor& ink) const {
    const QRect c = CloseRectIn(button);
    const bool hot = tab == mHoverClose;
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (hot) {
        QColor spot = ink;
        spot.setAlphaF(tab == mPressedClose ? 0.28 : 0.16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(spot);
        painter.drawRoundedRect(c, 3, 3);
    }
    // Quiet on buttons the user is not looking at, plain on the selected or hovered one.
    QColor cross = ink;
    if (!hot && tab != mSelected && tab != mHover) cross.setAlphaF(0.45);
    painter.setPen(QPen(cross, 1.3, Qt::SolidLine, Qt::RoundCap));
    const QRectF x = QRectF(c).adjusted(4.5, 4.5, -4.5, -4.5);
    painter.drawLine(x.topLeft(), x.bottomRight());
    painter.drawLine(x.topRight(), x.bottomLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void Tabs::PaintArrows(QPainter& painter) const {
    const QColor strip = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    painter.fillRect(ViewWidth(), 0, 1, height() - 1, Blend(strip, text, 0.2));
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int direction : {-1, 1}) {
        const QRect r = ArrowRect(direction);
        const bool enabled = direction < 0 ? mScroll > 0 : mScroll < MaxScroll();
        if (enabled && mHoverArrow == direction)
            painter.fillRect(r.adjusted(1, 0, 0, -1), Blend(strip, text, 0.1));
        QColor ink = text;
        ink.setAlphaF(enabled ? 0.85 : 0.25);
        painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF mid = QRectF(r).center();
        const double dx = 2.5 * direction;
        QPainterPath chevron;
        chevron.moveTo(mid.x() - dx, mid.y() - 4.5);
        chevron.lineTo(mid.x() + dx, mid.y());
        chevron.lineTo(mid.x() - dx, mid.y() + 4.5);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(chevron);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// --- input ---

void Tabs::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (const int arrow = ArrowAt(p)) return ScrollByArrow(arrow);
        if (const int close = CloseAt(p)) {
            mPressedClose = close;
            update();
        } else if (const int tab = TabAt(p)) {
            emit TabSelected(tab);
        }
    } else if (event->button() == Qt::MiddleButton) {
        mPressedMiddle = TabAt(p);
    }
}

// A close happens on release over the very button pressed, so a press can still be taken back.
void Tabs::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    int tab = 0;
    if (event->button() == Qt::LeftButton && mPressedClose) {
        if (CloseAt(p) == mPressedClose) tab = mPressedClose;
        mPressedClose = 0;
        update();
    } else if (event->button() == Qt::MiddleButton && mPressedMiddle) {
        if (TabAt(p) == mPressedMiddle) tab = mPressedMiddle;
        mPressedMiddle = 0;
    }
    if (tab) CloseTab(tab);
}

void Tabs::CloseTab(int tab) {
    const int count = mCount;
    QPointer<Tabs> self(this);
    mClosing = true;
    mHostSelection = -1;
    emit TabCloseRequested(tab);
    if (!self) return;  // the host let the whole strip go while answering
    mClosing = false;
    // Unless the host already removed the button itself. A host that keeps the tab adds a button back
    // (the count grew), and this one still goes, so that both keep the same count.
    if (mCount >= count) RemoveTabButton(tab, false);
    // A selection the host made while answering is already in the numbering of after the close.
    if (mHostSelection >= 0) SetSelectedTab(std::min(mHostSelection, mCount));
    // The host answered with its numbering of after the close while this strip still had the old one:
    // the captions are asked again now that both agree.
    Refresh();
}

void Tabs::mouseMoveEvent(QMouseEvent* event) {
    UpdateHover(event->position().toPoint());
}

void Tabs::leaveEvent(QEvent*) {
    UpdateHover(QPoint(-1, -1));
}

void Tabs::UpdateHover(const QPoint& p) {
    const int hover = TabAt(p);
    const int close = CloseAt(p);
    const int arrow = ArrowAt(p);
    if (hover == mHover && close == mHoverClose && arrow == mHoverArrow) return;
    if (hover != mHover) {
        // The whole caption, when the button shows it cut short; as the text it is, since a server's
        // file name may look like markup.
        const bool elided = hover && mButtons[hover - 1].shown != mButtons[hover - 1].caption;
        setToolTip(elided ? TipText::Plain(mButtons[hover - 1].caption) : QString());
    }
    mHover = hover;
    mHoverClose = close;
    mHoverArrow = arrow;
    update();
}

void Tabs::wheelEvent(QWheelEvent* event) {
    // Touchpads report pixels; wheels report eighths of a degree, 120 to a notch.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int delta = 0;
    if (!pixels.isNull())
        delta = pixels.y() != 0 ? pixels.y() : pixels.x();
    else
        delta = (angle.y() != 0 ? angle.y() : angle.x()) * kWheelStep / 120;
    ScrollTo(mScroll - delta);
    UpdateHover(event->position().toPoint());
    event->accept();
}

void Tabs::keyPressEvent(QKeyEvent* event) {
    int tab = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        tab = mSelected - 1;
        break;
    case Qt::Key_Right:
        tab = mSelected + 1;
        break;
    case Qt::Key_Home:
        tab = 1;
        break;
    case Qt::Key_End:
        tab = mCount;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    if (tab >= 1 && tab <= mCount && tab != mSelected) emit TabSelected(tab);
}

void Tabs::resizeEvent(QResizeEvent*) {
    ScrollTo(mScroll);
    EnsureVisible(mSelected);
}

void Tabs::changeEvent(QEvent* event) {
    // A new font (the "tabs" style rule) changes every width.
    if (event->type() == QEvent::FontChange) Measure();
    QWidget::changeEvent(event);
}
