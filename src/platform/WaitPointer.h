#pragma once
// Shows the hourglass on a window for as long as it lives; the default pointer comes back on every
// way out, a raised failure included.
#include "platform/Platform.h"

class WaitPointer {
public:
    WaitPointer(Platform& platform, QWidget* window) : mPlatform(platform), mWindow(window) {
        mPlatform.SetMousePointer(mWindow, MousePointer::Hourglass);
    }
    ~WaitPointer() { mPlatform.SetMousePointer(mWindow, MousePointer::Default); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

private:
    Platform& mPlatform;
    QWidget* mWindow;
};
