// The main window's commands: its menus in order, each item with its keys, then the window's own key
// commands. A new command is a row here and the function it runs.
#include "app/frmPenwick2.h"
#include "commands/EditorCommands.h"

std::vector<CommandRow> frmPenwick2::CommandRows() {
    using W = frmPenwick2;
    // A command that is still a handler of the window.
    const auto call = [this](void (W::*handler)()) -> CommandRun {
        return [this, handler](CommandContext&) { (this->*handler)(); };
    };
    using enum Shown;
    return {
        MenuRow("file", "&File"),
        MenuRow("open", "Open", "file"),
        {"open-from-server", "Open From FTP", "open", "Ctrl+Shift+O", Visible,
         call(&W::mnuOpenFromFTP_Click)},
        {"open-from-network", "Open From Network", "open", "Ctrl+O", Visible, call(&W::mnuOpenNetwork_Click)},
        {"open-group", "Open Group", "file", "", Hidden, call(&W::mnuOpenGroup_Click)},
        {"save-group-as", "Save Group As...", "file", "", Hidden, call(&W::mnuSaveAsGroup_Click)},
        SeparatorRow("file"),
        {"new-tab", "New Tab", "file", "Ctrl+N", Visible, call(&W::mnuNew_Click)},
        {"save", "Save Tab", "file", "Ctrl+S", Visible, call(&W::mnuSave_Click)},
        {"save-as", "Save Tab as...", "file", "", Visible, call(&W::mnuSaveAs_Click)},
        {"save-all", "Save All Tabs", "file", "", Visible, call(&W::mnuSaveAll_Click)},
        SeparatorRow("file"),
        // Last, so that the items above keep their places for the keys that reach them.
        MenuRow("recent", "&Recent", "file"),
        {"close-all-tabs", "Close Tab", "file", "", Hidden, call(&W::mnuClose_Click)},

        MenuRow("tools", "&Tools"),
        {"command-palette", "Command Palette...", "tools", "Ctrl+Shift+P", Visible,
         call(&W::mnuCommandPalette_Click)},
        {"refresh-colors", "Refresh Colors", "tools", "", Idle, call(&W::mnuColorWords_Click)},
        {"find", "Find", "tools", "Ctrl+F", Hidden, FindText},
        {"find-next", "Find Next", "tools", "F3", Hidden, FindNextText},
        {"replace", "Replace", "tools", "Ctrl+H", Hidden, ShowReplaceBar},
        {"upload-portal", "Upload Portal", "tools", "", Visible, call(&W::mnuToolsUploadPortal_Click)},
        {"errors-pane", "Errors Pane", "tools", "F8", Visible, call(&W::mnuErrorsPane_Click)},
        {"code-library", "Code Library", "tools", "", Hidden, call(&W::mnuCodeLibrary_Click)},
        {"php-error-log", "PHP Error_Log", "tools", "Ctrl+E", Hidden, call(&W::mnuPHPErrors_Click)},
        {"echo-tabs", "Echo Tabs", "tools", "", Idle, call(&W::mnuFixEOR_Click)},
        {"goto-line", "&Goto Line", "tools", "Ctrl+G", Hidden, GoToAskedLine},

        MenuRow("help", "&Help"),
        {"about", "About", "help", "", Visible, call(&W::mnuAbout_Click)},
        {"parse-php-documentation", "ParsePHPDocumentation", "help", "", Hidden,
         call(&W::mnuHelpParsePHPDocumentation_Click)},
        {"exit", "Exit", "help", "Ctrl+Q", Visible, call(&W::mnuExit_Click)},

        {"close-current-tab", "Close Current Tab", "", "Ctrl+W", Visible,
         [this](auto&) { CloseTab(CurrentTab(), false); }},
        {"next-tab", "Next Tab", "", "Ctrl+Tab; Ctrl+PgDown", Visible, [this](auto&) { StepTab(1); }},
        // Shift turns Tab into Backtab on some keyboards and not on others: both mean the previous tab.
        {"previous-tab", "Previous Tab", "", "Ctrl+Shift+Tab; Ctrl+PgUp; Ctrl+Shift+Backtab", Visible,
         [this](auto&) { StepTab(-1); }},
        {"php-manual-page", "PHP Manual Page", "", "F1", Visible, call(&W::keyPhpManualPage_Press)},
    };
}

void frmPenwick2::StepTab(int by) {
    const int32_t count = TabCount();
    if (count == 0) return;
    SwitchToTab((CurrentTab() - 1 + by + count) % count + 1);
    NoticeDiskChange(CurrentTab(), true);
}
