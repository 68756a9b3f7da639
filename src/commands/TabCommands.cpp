/*
 * Turns the tab commands into calls on the window, reading the tab set just for its count and
 * current number.
 */
#include "commands/TabCommands.h"

#include "commands/CommandContext.h"
#include "commands/CommandWindow.h"
#include "documents/TabSet.h"

namespace {
void StepTab(CommandContext& context, int32_t by) {
    const int32_t count = context.tabs->Count();
    if (count == 0) return;
    // Counted from 0 for the remainder; adding count keeps it from going negative: from tab 1 of
    // 3, -1 gives (0 - 1 + 3) % 3 + 1 = 3.
    context.shown->ShowTab((context.tabs->Current() - 1 + by + count) % count + 1);
    context.shown->LookAtShownFile();
}
}  // namespace

void NewTab(CommandContext& context) {
    context.shown->ShowNewTab();
}

void CloseCurrentTab(CommandContext& context) {
    context.shown->CloseShownTab(context.tabs->Current());
}

void CloseAllTabs(CommandContext& context) {
    context.shown->CloseEveryTab();
}

void NextTab(CommandContext& context) {
    StepTab(context, 1);
}

void PreviousTab(CommandContext& context) {
    StepTab(context, -1);
}
