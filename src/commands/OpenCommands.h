#pragma once
// File > Open: a file of this computer or the network, or a file (or a group of files) on a server.
struct CommandContext;

// Asks for a file, starting in the folder of the shown tab's local file, and opens it in a tab of its own.
void OpenFromNetwork(CommandContext& context);
// Connects the shown tab's link (a new tab's, with none open) and asks for a server file. A file open
// already is shown in its tab; another replaces the shown tab's text, once its changes were offered a
// save; a group opens each of its files in a tab of its own.
void OpenFromServer(CommandContext& context);
