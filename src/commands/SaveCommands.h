#pragma once
// Saving the current tab or every changed one, the group dialog and the upload portal. Every save goes
// through TabDocument::Save, which marks a tab saved only once its link has written the file.
struct CommandContext;

// A tab without a file is saved as Save As saves it.
void SaveTab(CommandContext& context);
void SaveTabAs(CommandContext& context);
// A tab that fails says so and the others are still saved; the tab shown before is shown again.
void SaveAllTabs(CommandContext& context);
// Shows the group dialog; the chosen group is not opened.
void ShowGroupDialog(CommandContext& context);
void ShowUploadPortal(CommandContext& context);
