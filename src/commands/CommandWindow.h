#pragma once
// What the commands ask of the window that shows the tab set: the tab strip and the editor follow the set,
// so showing, adding and closing a tab goes through the window, which keeps them in step.
#include <cstdint>

class FileInfo;

class CommandWindow {
public:
    virtual ~CommandWindow() = default;

    // A new empty last tab, shown.
    virtual void ShowNewTab() = 0;
    // Shows tab n (from 1) in the strip and the editor.
    virtual void ShowTab(int32_t n) = 0;
    // Closes tab n, asking first whether to save its changes; false when it stays.
    virtual bool CloseShownTab(int32_t n) = 0;
    // Closes every tab once every changed one was asked about; false when every tab stayed.
    virtual bool CloseEveryTab() = 0;
    // Looks whether the shown tab's file changed on disk, reloading it when the tab has no changes.
    virtual void LookAtShownFile() = 0;
    // Draws the strip again, its marks of changed tabs included.
    virtual void RefreshStrip() = 0;
    // Shows the tab that has info open already, or opens info in a new tab; a file that cannot be read
    // leaves no tab behind. Answers whether info is shown.
    virtual bool OpenInNewTab(const FileInfo& info) = 0;
    // Reads the file that the shown tab's link names into it; before: what the tab named until now.
    virtual bool OpenIntoShownTab(const FileInfo& before) = 0;
    // Shows tab n, whose file the user asked to open.
    virtual void ShowOpenedTab(int32_t n) = 0;
    // Opens each file of the group that the shown tab's link names, each in a tab of its own; the shown
    // tab names before again.
    virtual void OpenGroupFiles(const FileInfo& before) = 0;
    // The About box, over the window.
    virtual void ShowAbout() = 0;
};
