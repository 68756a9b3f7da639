#pragma once
// The window's own commands: the command palette, About and Exit.
struct CommandContext;

// Every command of the window but this one, hidden ones included, with its place and keys; the chosen one
// runs once the palette is gone.
void ShowCommandPalette(CommandContext& context);
void ShowAbout(CommandContext& context);
// An item whose command has nothing behind it yet.
void NothingYet(CommandContext& context);
// Closes the window, which asks about every changed tab first.
void ExitPenwick(CommandContext& context);
