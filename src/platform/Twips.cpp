/*
 * Converts both ways between twips and pixels, looking the DPI up at each call; only pixels are
 * rounded, so 100 twips at 96 DPI become 7 pixels, which convert back to 105.
 */
#include "platform/Twips.h"

#include <QScreen>
#include <QWidget>

namespace {
constexpr double kTwipsPerInch = 1440.0;

double DotsPerInch(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}
}  // namespace

int TwipsToPixels(const QWidget& window, float twips) {
    return qRound(twips * DotsPerInch(window) / kTwipsPerInch);
}

float PixelsToTwips(const QWidget& window, int pixels) {
    return static_cast<float>(pixels * kTwipsPerInch / DotsPerInch(window));
}
