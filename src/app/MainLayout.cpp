/*
 * Subtracts fixed margins and the bar heights from the window's outer size.
 */
#include "app/MainLayout.h"

MainLayout MainLayout::Compute(const MainLayoutInput& in) {
    MainLayout out;
    out.tabsTop = 0;
    out.tabsLeft = 40;
    float w = in.windowWidth - 80 - 200;
    if (w < 0) w = 1;  // a width of exactly 0 stays 0 for the strip
    out.tabsWidth = w;

    out.inkLeft = 40;
    out.inkTop = out.tabsTop + in.tabsHeight;
    w = in.windowWidth - 80 - 200;
    if (w <= 0) w = 1;
    out.inkWidth = w;
    float h = in.windowHeight;
    h -= in.statusHeight;
    h -= 80;
    h -= in.tabsHeight;
    h -= out.tabsTop;
    h -= 800;
    // With both bars 375, height 8265 leaves 6635; 1630 or less leaves 1.
    if (h <= 0) h = 1;
    out.inkHeight = h;
    return out;
}
