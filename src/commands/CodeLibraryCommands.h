#pragma once
// Tools > Code Library.
struct CommandContext;

// Opens the snippet library window, or brings it to the front when it is open.
void ShowCodeLibrary(CommandContext& context);
