// The window's handlers of Find, Find Next, Replace and Goto Line, kept for callers of the old names: the
// commands are functions over the editor (commands/EditorCommands.cpp), and the window's table runs them.
#include "app/frmPenwick2.h"

void frmPenwick2::mnuToolsFind_Click() {
    mCommands->Run("find");
}

void frmPenwick2::mnuToolsFindNext_Click() {
    mCommands->Run("find-next");
}

void frmPenwick2::mnuToolsReplace_Click() {
    mCommands->Run("replace");
}

void frmPenwick2::mnuGotoLine_Click() {
    mCommands->Run("goto-line");
}
