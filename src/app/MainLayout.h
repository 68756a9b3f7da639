#pragma once
// Where the main window puts its strip and editor, in twips, computed in single precision from the
// window's outer size. Pure, so the numbers can be checked without a window.
struct MainLayoutInput {
    float windowWidth = 0;
    float windowHeight = 0;
    float statusHeight = 375;
    float tabsHeight = 375;
};

struct MainLayout {
    float tabsLeft = 0, tabsTop = 0, tabsWidth = 0;
    float inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;

    static MainLayout Compute(const MainLayoutInput& in);
};
