#pragma once
// The numbers of the snippet display: how wide the drawing surface must be for a text, how high it is
// after printing, and where the scroll bars put it inside its viewport. All in inches, single precision.
#include <QString>

#include <functional>

class OutputMetrics {
public:
    // Room kept below and to the right of the surface at the scroll bars' ends.
    static constexpr float kMargin = 0.2f;

    // The width to give the surface for a text: the lines are measured one by one; a line wider than
    // those before it sets the width to its own plus the margin. Lines end at CR, LF or CR LF.
    static float TextWidth(const QString& text, const std::function<float(const QString&)>& lineWidth);
    // The surface's height: the viewport's less the margin, or a tenth more than was printed when that
    // is more.
    static float FittedHeight(float viewport, float printed);
    // The surface's offset for a scroll bar's value: 0 at the start; at max the surface's far edge is
    // the margin short of the viewport's.
    static float ScrollOffset(float viewport, float extent, int value, int max);
};
