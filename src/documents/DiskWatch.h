#pragma once
// What a tab does when its local file is no longer as the tab read or last wrote it: another editor,
// `git checkout` or an upload tool changed it, or it was deleted or moved away. One per tab; each look
// at the file decides in one place, so that a change is said once and settled by the user once.
#include "components/filelink/FileLink.h"

#include <optional>

class DiskWatch {
public:
    enum class Shown { Nothing, Changed, Gone };  // what the bar over the editor says
    enum class Action { Nothing, Reload, ShowChanged, ShowGone, HideBar };

    // known: the file as the tab read or last wrote it (none: nothing to compare with); now: as it is
    // (none: gone); tabChanged: whether the tab holds unsaved changes.
    Action Look(const std::optional<FileLink::Stamp>& known, const std::optional<FileLink::Stamp>& now,
                bool tabChanged);
    // The tab holds the file's text again (reloaded or saved), or the user kept the tab's text.
    void Settled();
    // Keep mine over a file that is gone: the tab says so no more, until the file is back.
    void KeepGone();
    Shown Showing() const { return mShown; }

private:
    Shown mShown = Shown::Nothing;
    bool mGoneKept = false;
};
