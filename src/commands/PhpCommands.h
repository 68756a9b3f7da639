#pragma once
// The PHP commands: the error_log box, the Errors pane, the PHP manual's pages and the function index.
struct CommandContext;

// The error_log of the server folder of the current tab's file, in a box.
void ShowPhpErrorLog(CommandContext& context);
// Tools > Errors Pane (F8): shows the pane under the editor, or hides it.
void ShowOrHideErrorsPane(CommandContext& context);
// F1: the PHP manual's page of the function at the caret, in the desktop's browser.
void OpenPhpManualPage(CommandContext& context);
// Help > ParsePHPDocumentation: reads the manual's function pages into the index the editor completes from.
void BuildPhpFunctionIndex(CommandContext& context);
