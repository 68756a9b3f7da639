#include "commands/OpenCommands.h"

#include "commands/CommandContext.h"
#include "commands/CommandWindow.h"
#include "components/filelink/FileInfoGuard.h"
#include "documents/FileFilters.h"
#include "documents/TabSet.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

void OpenFromNetwork(CommandContext& context) {
    TabSet& tabs = *context.tabs;
    FileDialogRequest request;
    request.filter = QString::fromLatin1(kLocalOpenFilter);
    // The folder of the file the user works on is where the next one most likely is.
    if (tabs.Current() > 0) {
        const FileInfo& shown = tabs.Document(tabs.Current()).Info();
        if (shown.NamesFile() && !shown.IsRemote())
            request.fileName = QString::fromStdString(shown.FolderPath());
    }
    const QString chosen = context.platform.FileDialog(context.window, request);
    if (chosen.isEmpty()) return;
    FileInfo info;
    info.SetFullPath(chosen.toStdString());
    context.shown->OpenInNewTab(info);
}

void OpenFromServer(CommandContext& context) {
    TabSet& tabs = *context.tabs;
    WaitPointer wait(context.platform, context.window);
    if (tabs.Current() == 0) context.shown->ShowNewTab();
    FileLink& link = *tabs.Document(tabs.Current()).File();
    std::string a, b;
    if (!link.StayConnected()) link.Connect(a, b);
    if (!link.IsConnected()) return;
    FileInfoGuard before(link);
    link.ShowOpenDialog(kServerFilter, 1);
    const FileInfo chosen = link.GetFileInfo();
    if (chosen.FileName().empty()) return;  // nothing chosen
    if (chosen.Extension() == ".grp") {
        context.shown->OpenGroupFiles(before.Before());
        return;
    }
    // A file open already is shown in its tab; this tab stays as it was.
    before.Restore();
    if (const int32_t open = tabs.TabOfFile(chosen); open > 0) {
        context.shown->ShowOpenedTab(open);
        return;
    }
    // The chosen file replaces the tab's text: changes to it are offered a save first, to their own file.
    if (tabs.Document(tabs.Current()).IsChanged() && !tabs.MayDropChanges(tabs.Current())) return;
    link.SetFileInfo(chosen);
    before.Keep();
    context.shown->OpenIntoShownTab(before.Before());
}
