/*
 * Hands each PHP command to the object or function that does the work. ShowPhpErrorLog does more
 * than pass the call on: it needs an open tab for its server link, and turns failures into a
 * message box.
 */
#include "commands/PhpCommands.h"

#include "commands/CommandContext.h"
#include "components/base/Failure.h"
#include "documents/TabSet.h"
#include "php/ErrorLogBox.h"
#include "php/ErrorsPane.h"
#include "php/PhpFunctionHelp.h"
#include "platform/Platform.h"

void ShowPhpErrorLog(CommandContext& context) {
    Platform& platform = context.platform;
    platform.SetMousePointer(context.window, MousePointer::Hourglass);
    // Every failure is told in a box, a cancelled read included.
    try {
        // Tabs count from 1. Throwing here sends the case of no open tab through the same box as a
        // failed read.
        if (context.tabs->Current() < 1)
            throw Failure("There is no tab open, so there is no server to read the error_log from.");
        ShowErrorLog(platform, context.window, *context.tabs->Document(context.tabs->Current()).File());
    } catch (const std::exception& failure) {
        platform.ShowFailure(context.window, QString::fromStdString(failure.what()));
    }
    // Reached after a caught failure too, so the hourglass does not stay.
    platform.SetMousePointer(context.window, MousePointer::Default);
}

void ShowOrHideErrorsPane(CommandContext& context) {
    context.errorsPane->ShowOrHide();
}

void OpenPhpManualPage(CommandContext& context) {
    context.phpFunctions->OpenManualPage();
}

void BuildPhpFunctionIndex(CommandContext& context) {
    context.phpFunctions->BuildIndex();
}
