/*
 * Takes the Find, Replace and Goto Line commands to the context's editor, asking in an input box
 * where an answer is needed. Nothing is kept here between calls: FindNextText relies on the search
 * text that FindText left in the editor.
 */
#include "commands/EditorCommands.h"

#include "commands/CommandContext.h"
#include "commands/LeadingNumber.h"
#include "components/editor/Inkwell.h"
#include "platform/Platform.h"

void FindText(CommandContext& context) {
    const InputAnswer answer =
        context.platform.InputBox(context.window, QStringLiteral("Text to find?"), QString(), QString());
    // An empty answer leaves the earlier search text in place for Find Next.
    if (answer.text.isEmpty()) return;
    context.editor->SetSearchText(answer.text);
    context.editor->FindNext();
}

void FindNextText(CommandContext& context) {
    context.editor->FindNext();
}

void ShowReplaceBar(CommandContext& context) {
    context.editor->ShowReplaceBar();
}

void GoToAskedLine(CommandContext& context) {
    const InputAnswer answer =
        context.platform.InputBox(context.window, QStringLiteral("What line number would you like to goto?"),
                                  QStringLiteral("Line #?"), QString());
    // With no tab open, the editor shows no text to go into.
    if (answer.text.isEmpty() || !context.editor->CurrentView()) return;
    // An answer such as "abc" arrives here as 0, and "12x" as 12.
    context.editor->GotoLine(LeadingNumber(answer.text));
}
