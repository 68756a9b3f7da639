#pragma once
// New Tab, closing tabs and stepping through them: the tab set changes, the window shows it.
struct CommandContext;

void NewTab(CommandContext& context);
// Asks about the current tab's changes first; Cancel keeps it.
void CloseCurrentTab(CommandContext& context);
// Asks about every changed tab first; Cancel at any question keeps every tab.
void CloseAllTabs(CommandContext& context);
// The tab after the current one (wrapping round to the first), then a look at its file on disk.
void NextTab(CommandContext& context);
// The tab before the current one (wrapping round to the last), then a look at its file on disk.
void PreviousTab(CommandContext& context);
