#pragma once
// A desktop of its own for one end-to-end test or window benchmark: a virtual X display (Xvfb), a window
// manager (openbox) and a home folder with empty settings, all in a temporary folder and all gone with
// the object, or with the test program when it crashes or is killed (Subprocess). Every program started
// from then on (Penwick, xdotool, a peer editor) inherits the display and the home folder.
//
// The input is real: xdotool types, presses keys and clicks through the XTEST extension, so Penwick gets
// exactly the events a user's keyboard and mouse would give it. Whatever cannot be done raises a Failure
// that says why.
#include "ServerProcess.h"
#include "Subprocess.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A window's place on the screen (its contents, without the frame), in pixels.
struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// A picture of the screen or of one window, three bytes a pixel, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::string rgb;
    // The first pixel, row by row within the box, whose colour passes the test; x < 0 when none does.
    struct Spot {
        int x = -1, y = -1;
    };
    Spot Find(const std::function<bool(int r, int g, int b)>& test, const WindowBox& within) const;
};

class Desktop {
public:
    // purpose names the temporary folder: $TMPDIR/penwick-<purpose>-XXXXXX.
    explicit Desktop(const std::string& purpose = "e2e");
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The test's own folder: home, settings and anything else it writes.
    std::string PathOf(const std::string& name) const { return mDisplay.PathOf(name); }
    const std::string& Home() const { return mHome; }
    const std::string& ConfigFolder() const { return mConfig; }

    // --- windows ---
    // The visible windows whose title matches the regular expression.
    std::vector<std::string> Windows(const std::string& titleRegex) const;
    // Waits for a visible window whose title matches and that accept (when given) takes; raises a
    // Failure after timeout.
    std::string WaitForWindow(const std::string& titleRegex,
                              const std::function<bool(const std::string&)>& accept = {},
                              std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
    // Waits until the window is no longer shown; answers false when it still is after timeout.
    bool WaitUntilGone(const std::string& window,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits for a visible window of the program with this process id whose title matches.
    std::string WaitForWindowOf(int pid, const std::string& titleRegex,
                                std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
    bool Shown(const std::string& window) const;
    std::string Title(const std::string& window) const;
    // The window's X window role (WM_WINDOW_ROLE), "" when it has none.
    std::string Role(const std::string& window) const;
    WindowBox Box(const std::string& window) const;
    // The window that has the keyboard now.
    std::string ActiveWindow() const;
    // Gives the window the keyboard, as clicking it would, and waits until it has it.
    void Activate(const std::string& window) const;

    // --- input, to whatever window has the keyboard; delayMs between two keys ---
    void Type(const std::string& text, int delayMs = 40) const;
    // Keys by X names, one or more: "ctrl+s", "Escape", "Return", "ctrl+shift+Tab".
    void Key(const std::string& keys, int delayMs = 80) const;
    // A left click at (x, y) inside the window.
    void Click(const std::string& window, int x, int y) const;

    // --- looking ---
    Picture Capture(const std::string& window) const;
    // The window's pixels as the X server holds them now, as xwd dumps them: quicker than Capture, for
    // telling whether the window looks the same at two moments.
    std::string Dump(const std::string& window) const;
    // Saves a picture of the whole screen beside the logs and answers its path (for a failing test).
    std::string SaveScreenshot(const std::string& name) const;

    // Runs xdotool with these arguments and answers its output; exitCode is left for the caller to judge.
    SubprocessResult Xdotool(const std::vector<std::string>& arguments) const;

private:
    void StartDisplay();
    void StartWindowManager();

    ServerProcess mDisplay;  // the folder, and Xvfb in it
    Subprocess mWindowManager;
    std::string mHome, mConfig, mDisplayName;
};

// Polls done every 50 ms until it answers true or timeout passes; answers its last answer.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
