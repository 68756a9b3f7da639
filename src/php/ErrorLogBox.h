#pragma once
// Tools > PHP Error_Log: the error_log of the server folder of a tab's file, in a box.
class FileLink;
class Platform;
class QWidget;

// Shows the error_log in the server folder of the link's file, or why it cannot.
void ShowErrorLog(Platform& platform, QWidget* owner, FileLink& link);
