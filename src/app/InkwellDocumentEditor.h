/*
 * Forwards the calls documents make on DocumentEditor to one Inkwell, so they need not know the
 * editor itself.
 */
#pragma once
// The window's editor as the tab documents reach it.
#include "components/editor/Inkwell.h"
#include "components/editor/InkwellLoader.h"
#include "documents/DocumentEditor.h"

class InkwellDocumentEditor : public DocumentEditor {
public:
    explicit InkwellDocumentEditor(Inkwell& editor) : mEditor(editor) {}
    void AnnounceEdits() override { mEditor.AnnounceEdits(); }
    bool MoveSavePoint(TabView& view, uint64_t editsSaved) override {
        return mEditor.MarkSaved(view, editsSaved);
    }
    std::unique_ptr<InkwellLoader> NewLoader(uint64_t bytes) override { return mEditor.NewLoader(bytes); }
    // The loader comes by reference, so the caller still owns it afterwards.
    void AdoptLoaded(InkwellLoader& loader, TabView& view) override { mEditor.AdoptLoaded(loader, view); }

private:
    // Not owned: the Inkwell must outlive this object.
    Inkwell& mEditor;
};
