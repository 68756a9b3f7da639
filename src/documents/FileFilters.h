#pragma once
// The filters of the server open and save dialogs and of the group commands.

// The server dialogs' seven entries; a group is the last.
inline constexpr const char* kServerFilter =
    "All Files (*.*)|*.*|HTML Documents|*.html;*.htm|Text Files|*.txt|ASP Documents|*.asp|PHP "
    "Documents|*.php|Images|*.jpg;*.gif;*.ico;*.bmp|File Group (*.grp)|*.grp";
inline constexpr const char* kGroupFilter = "File Group (*.grp)|*.grp";
