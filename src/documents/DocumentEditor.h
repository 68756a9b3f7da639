#pragma once
// What a tab's document needs of the editor widget that shows it. The window hands its editor over
// through this, so that the tab documents stay apart from the window.
#include <cstdint>
#include <memory>

class InkwellLoader;
class TabView;

class DocumentEditor {
public:
    virtual ~DocumentEditor() = default;
    // Edits made by a call are announced when control returns to the event loop; a save or a switch of
    // tabs needs them announced now, to the tab they were made in.
    virtual void AnnounceEdits() = 0;
    // Puts view's save point where editsSaved edits had been synced into the text that was written, so
    // that undo stops there; false when the view was edited while the text was written.
    virtual bool MoveSavePoint(TabView& view, uint64_t editsSaved) = 0;
    // Something that fills the editor's buffer with a large text off the window's thread, or none when
    // the text is small enough to be shown the usual way.
    virtual std::unique_ptr<InkwellLoader> NewLoader(uint64_t bytes) = 0;
    virtual void AdoptLoaded(InkwellLoader& loader, TabView& view) = 0;
};
