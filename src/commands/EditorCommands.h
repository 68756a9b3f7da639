#pragma once
// Find, Find Next, Replace and Goto Line act on the editor, not on files; the search text lives in the
// editor.
struct CommandContext;

// Asks for a text, then selects its next occurrence.
void FindText(CommandContext& context);
// Selects the next occurrence of the text last looked for, without asking.
void FindNextText(CommandContext& context);
// Opens the replace bar over the editor, with the selected text or the text last looked for.
void ShowReplaceBar(CommandContext& context);
// Asks for a line number, then puts the caret on that line (the first or the last one, past either end).
void GoToAskedLine(CommandContext& context);
