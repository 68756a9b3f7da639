#include "commands/SaveCommands.h"

#include "commands/CommandContext.h"
#include "commands/CommandWindow.h"
#include "components/filelink/FileInfoGuard.h"
#include "documents/FileFilters.h"
#include "documents/TabSet.h"
#include "platform/Guarded.h"
#include "platform/WaitPointer.h"

namespace {
TabDocument& CurrentDocument(const CommandContext& context) {
    return context.tabs->Document(context.tabs->Current());
}
}  // namespace

void SaveTab(CommandContext& context) {
    if (context.tabs->Current() == 0) return;
    if (CurrentDocument(context).Info().FilePath().empty()) {
        SaveTabAs(context);
        return;
    }
    WaitPointer wait(context.platform, context.window);
    Guarded(context.platform, context.window, [&context] { CurrentDocument(context).Save(); });
    context.shown->RefreshStrip();
}

void SaveTabAs(CommandContext& context) {
    if (context.tabs->Current() == 0) return;
    WaitPointer wait(context.platform, context.window);
    Guarded(context.platform, context.window, [&context] {
        // The tab is shown again under its new name, whether or not the save went through.
        try {
            CurrentDocument(context).SaveAs(kServerFilter);
        } catch (...) {
            context.shown->ShowTab(context.tabs->Current());
            throw;
        }
        context.shown->ShowTab(context.tabs->Current());
    });
}

void SaveAllTabs(CommandContext& context) {
    WaitPointer wait(context.platform, context.window);
    // A tab's link asks where to save a tab that has no file yet, with that tab shown and named; Cancel
    // leaves that tab changed.
    TabSet& tabs = *context.tabs;
    const int32_t shownBefore = tabs.Current();
    for (int32_t n = 1; n <= tabs.Count(); ++n) {
        TabDocument& document = tabs.Document(n);
        if (!document.IsChanged()) continue;
        if (!document.Info().NamesFile() && n != tabs.Current()) context.shown->ShowTab(n);
        Guarded(context.platform, context.window, [&document] { document.Save(); });
    }
    if (shownBefore != 0) context.shown->ShowTab(shownBefore);
}

void ShowGroupDialog(CommandContext& context) {
    if (context.tabs->Current() == 0) return;
    // The tab goes on naming its own file, so that a later save never writes the tab's text over the
    // group file.
    FileLink& link = *CurrentDocument(context).File();
    FileInfoGuard before(link);
    link.ShowOpenDialog(kGroupFilter, 1);
}

void ShowUploadPortal(CommandContext& context) {
    if (context.tabs->Current() == 0) return;
    CurrentDocument(context).File()->ShowUploadPortal();
}
