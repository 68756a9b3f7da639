/*
 * Keeps printed text as a list of runs placed in inches and replays that list on every paint.
 * Print splits its text at line breaks and passes the pieces to PrintLine and NewLine, which move
 * the print position that the next Print continues from. Runs keep the place measured when they
 * were printed, so a later font change alters the glyphs but not where each run starts.
 */
#include "codelib/PictureBox.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Qt refuses widgets larger than this; a surface for an absurdly long line is cut there.
int ClampPixels(double pixels) {
    // The clamp comes before the cast because converting a double that does not fit an int is
    // undefined.
    return static_cast<int>(
        std::clamp(std::round(pixels), double{-QWIDGETSIZE_MAX}, double{QWIDGETSIZE_MAX}));
}

}  // namespace

PictureBox::PictureBox(QWidget* parent, bool border) : QFrame(parent) {
    if (border) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    setFocusPolicy(Qt::StrongFocus);
    mForeColor = palette().color(QPalette::Text);
}

float PictureBox::Dpi() const {
    return static_cast<float>(logicalDpiX());
}

int PictureBox::Px(float inches) const {
    return ClampPixels(double{inches} * Dpi());
}

float PictureBox::Inches(int pixels) const {
    return static_cast<float>(pixels) / Dpi();
}

// Inside another picture box the position counts from the inner corner of its border.
void PictureBox::Place(float& measure, float inches) {
    // The reference is one of the four members, so it must be stored before the geometry is
    // computed from all of them.
    measure = inches;
    QPoint origin;
    if (auto* box = qobject_cast<PictureBox*>(parentWidget())) origin = box->contentsRect().topLeft();
    // A negative width or height shows as zero pixels, while the member keeps the value it was
    // given.
    setGeometry(origin.x() + Px(mLeft), origin.y() + Px(mTop), std::max(0, Px(mWidth)),
                std::max(0, Px(mHeight)));
}

float PictureBox::ScaleWidth() const {
    return Inches(contentsRect().width());
}

float PictureBox::ScaleHeight() const {
    return Inches(contentsRect().height());
}

void PictureBox::Cls() {
    mRuns.clear();
    mPrinted.clear();
    mCurrentX = 0;
    mCurrentY = 0;
    update();
}

void PictureBox::Print(const QString& text, bool endLine) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The break goes before every piece but the first, so "a\nb" without endLine leaves the
        // print position right after "b".
        if (i > 0) NewLine();
        PrintLine(lines[i]);
    }
    if (endLine) NewLine();
    update();
}

void PictureBox::PrintLine(const QString& text) {
    if (text.isEmpty()) return;
    // The colour is copied into the run, so SetForeColor affects later prints only.
    mRuns.push_back({mCurrentX, mCurrentY, text, mForeColor});
    mPrinted += text;
    mCurrentX += TextWidth(text);
}

void PictureBox::NewLine() {
    mPrinted += QLatin1Char('\n');
    mCurrentX = 0;
    mCurrentY += TextHeight();
}

float PictureBox::TextWidth(const QString& text) const {
    return static_cast<float>(QFontMetricsF(font(), this).horizontalAdvance(text)) / Dpi();
}

float PictureBox::TextHeight() const {
    return static_cast<float>(QFontMetricsF(font(), this).lineSpacing()) / Dpi();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inner = contentsRect();
    painter.setClipRect(inner & event->rect());
    painter.fillRect(inner, palette().color(QPalette::Base));
    painter.setFont(font());
    const QFontMetricsF metrics(font(), this);
    const QRectF exposed = event->rect();
    for (const Run& run : mRuns) {
        const double top = inner.top() + double{run.y} * Dpi();
        // Runs wholly above or below the exposed area are skipped, which keeps repainting a long
        // text cheap.
        if (top > exposed.bottom() || top + metrics.lineSpacing() < exposed.top()) continue;
        painter.setPen(run.color);
        // drawText places the baseline, whereas a run stores its top edge, hence the added ascent.
        painter.drawText(QPointF(inner.left() + double{run.x} * Dpi(), top + metrics.ascent()), run.text);
    }
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    emit KeyDown(event->key());
    QFrame::keyPressEvent(event);
}
