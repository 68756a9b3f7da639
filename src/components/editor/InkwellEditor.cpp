#include "components/editor/InkwellEditor.h"

bool InkwellEditor::event(QEvent* e) {
    const bool handled = QsciScintilla::event(e);
    emit EventHandled();
    return handled;
}

bool InkwellEditor::viewportEvent(QEvent* e) {
    // Mouse edits (a middle-click paste, a drop) arrive through the viewport.
    const bool handled = QsciScintilla::viewportEvent(e);
    emit EventHandled();
    return handled;
}
