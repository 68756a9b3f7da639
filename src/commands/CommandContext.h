#pragma once
// What a command works on: the platform it asks and tells the user through, the window that owns its
// dialogs, and the editor.
class Inkwell;
class Platform;
class QWidget;

struct CommandContext {
    Platform& platform;
    QWidget* window;
    Inkwell* editor;
};
