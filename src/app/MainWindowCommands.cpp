// The main window's commands: its menus in order, each item with its keys, then the window's own key
// commands. A new command is a row here and the function it runs.
#include "app/frmPenwick2.h"
#include "commands/CodeLibraryCommands.h"
#include "commands/EditorCommands.h"
#include "commands/OpenCommands.h"
#include "commands/PhpCommands.h"
#include "commands/SaveCommands.h"
#include "commands/TabCommands.h"
#include "commands/WindowCommands.h"

std::vector<CommandRow> frmPenwick2::CommandRows() {
    using enum Shown;
    return {
        MenuRow("file", "&File"),
        MenuRow("open", "Open", "file"),
        {"open-from-server", "Open From FTP", "open", "Ctrl+Shift+O", Visible, OpenFromServer},
        {"open-from-network", "Open From Network", "open", "Ctrl+O", Visible, OpenFromNetwork},
        {"open-group", "Open Group", "file", "", Hidden, ShowGroupDialog},
        {"save-group-as", "Save Group As...", "file", "", Hidden, NothingYet},
        SeparatorRow("file"),
        {"new-tab", "New Tab", "file", "Ctrl+N", Visible, NewTab},
        {"save", "Save Tab", "file", "Ctrl+S", Visible, SaveTab},
        {"save-as", "Save Tab as...", "file", "", Visible, SaveTabAs},
        {"save-all", "Save All Tabs", "file", "", Visible, SaveAllTabs},
        SeparatorRow("file"),
        // Last, so that the items above keep their places for the keys that reach them.
        MenuRow("recent", "&Recent", "file"),
        {"close-all-tabs", "Close Tab", "file", "", Hidden, ::CloseAllTabs},

        MenuRow("tools", "&Tools"),
        {"command-palette", "Command Palette...", "tools", "Ctrl+Shift+P", Visible, ShowCommandPalette},
        {"refresh-colors", "Refresh Colors", "tools", "", Idle, NothingYet},
        {"find", "Find", "tools", "Ctrl+F", Hidden, FindText},
        {"find-next", "Find Next", "tools", "F3", Hidden, FindNextText},
        {"replace", "Replace", "tools", "Ctrl+H", Hidden, ShowReplaceBar},
        {"upload-portal", "Upload Portal", "tools", "", Visible, ShowUploadPortal},
        {"errors-pane", "Errors Pane", "tools", "F8", Visible, ShowOrHideErrorsPane},
        {"code-library", "Code Library", "tools", "", Hidden, ShowCodeLibrary},
        {"php-error-log", "PHP Error_Log", "tools", "Ctrl+E", Hidden, ShowPhpErrorLog},
        {"echo-tabs", "Echo Tabs", "tools", "", Idle, NothingYet},
        {"goto-line", "&Goto Line", "tools", "Ctrl+G", Hidden, GoToAskedLine},

        MenuRow("help", "&Help"),
        {"about", "About", "help", "", Visible, ::ShowAbout},
        {"parse-php-documentation", "ParsePHPDocumentation", "help", "", Hidden, BuildPhpFunctionIndex},
        {"exit", "Exit", "help", "Ctrl+Q", Visible, ExitPenwick},

        {"close-current-tab", "Close Current Tab", "", "Ctrl+W", Visible, CloseCurrentTab},
        {"next-tab", "Next Tab", "", "Ctrl+Tab; Ctrl+PgDown", Visible, NextTab},
        // Shift turns Tab into Backtab on some keyboards and not on others: both mean the previous tab.
        {"previous-tab", "Previous Tab", "", "Ctrl+Shift+Tab; Ctrl+PgUp; Ctrl+Shift+Backtab", Visible,
         PreviousTab},
        {"php-manual-page", "PHP Manual Page", "", "F1", Visible, OpenPhpManualPage},
    };
}
