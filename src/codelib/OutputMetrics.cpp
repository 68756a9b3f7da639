/*
 * Works out the snippet display's sizes and scroll offsets as plain arithmetic, with the text
 * measuring passed in by the caller.
 */
#include "codelib/OutputMetrics.h"

#include <QRegularExpression>

#include <cmath>

float OutputMetrics::TextWidth(const QString& text, const std::function<float(const QString&)>& lineWidth) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    float width = 0;
    if (text.isEmpty()) return width;
    for (const QString& line : text.split(lineBreak)) {
        const float measured = lineWidth(line);
        if (measured > width) width = measured + kMargin;
    }
    return width;
}

float OutputMetrics::FittedHeight(float viewport, float printed) {
    const float least = viewport - kMargin;
    const float needed = printed * 1.1f;
    return least > needed ? least : needed;
}

float OutputMetrics::ScrollOffset(float viewport, float extent, int value, int max) {
    // A scroll bar without a range would otherwise divide by zero. With viewport 5, extent 8,
    // value 50 and max 100 the offset is -1.6.
    if (max == 0) return 0;
    return -std::fabs(viewport - extent - kMargin) * static_cast<float>(value) / static_cast<float>(max);
}
