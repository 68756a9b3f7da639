/*
 * Draws the icon in a square of 32 units scaled to the pixel size asked for, so one set of
 * coordinates serves every size Make collects.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QPixmap AppIcon::Pixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 32.0 keeps the fraction: size 16 gives 0.5, where whole numbers would give 0.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x4c, 0x7e));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QPainterPath nib;
    nib.moveTo(16, 5);
    nib.cubicTo(22, 11, 23, 17, 20, 23);
    nib.lineTo(16, 27);
    nib.lineTo(12, 23);
    nib.cubicTo(9, 17, 10, 11, 16, 5);
    p.setBrush(QColor(0xf4, 0xf1, 0xe8));
    p.drawPath(nib);
    // The slit and hole take the tile's colour, so they look cut through the nib.
    p.setPen(QPen(QColor(0x2b, 0x4c, 0x7e), 1.4));
    p.drawLine(QPointF(16, 12), QPointF(16, 24));
    p.setBrush(QColor(0x2b, 0x4c, 0x7e));
    p.drawEllipse(QPointF(16, 13), 1.6, 1.6);
    return pixmap;
}

QIcon AppIcon::Make() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(Pixmap(size));
    return icon;
}
