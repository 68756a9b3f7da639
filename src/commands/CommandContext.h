#pragma once
// What a command works on: the platform it asks and tells the user through, the window that owns its
// dialogs, the editor, the tab set with the window that shows it, and the table the command runs from.
class CommandTable;
class CommandWindow;
class ErrorsPane;
class Inkwell;
struct LibraryPlaces;
class PhpFunctionHelp;
class Platform;
class QWidget;
class TabSet;

struct CommandContext {
    Platform& platform;
    QWidget* window;
    Inkwell* editor;
    TabSet* tabs = nullptr;
    CommandWindow* shown = nullptr;
    CommandTable* commands = nullptr;  // filled in by the table itself
    ErrorsPane* errorsPane = nullptr;
    PhpFunctionHelp* phpFunctions = nullptr;
    const LibraryPlaces* codeLibrary = nullptr;  // where the Code Library's files are
};
