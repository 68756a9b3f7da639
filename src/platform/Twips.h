#pragma once
// Layouts are worked out in twips, 1440 to the inch; pixels come in only where a window places its
// controls, at the logical DPI of the screen it is on (96 before it has one).
class QWidget;

int TwipsToPixels(const QWidget& window, float twips);
float PixelsToTwips(const QWidget& window, int pixels);
