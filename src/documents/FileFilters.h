#pragma once
// The filters of the server open and save dialogs and of the group commands.

// The server dialogs' seven entries; a group is the last.
inline constexpr const char* kServerFilter =
    "All Files (*.*)|*.*|HTML Documents|*.html;*.htm|Text Files|*.txt|ASP Documents|*.asp|PHP "
    "Documents|*.php|Images|*.jpg;*.gif;*.ico;*.bmp|File Group (*.grp)|*.grp";
inline constexpr const char* kGroupFilter = "File Group (*.grp)|*.grp";

// The open dialog for files of this computer: the files a site is made of first, every file next.
inline constexpr const char* kLocalOpenFilter =
    "Web files|*.php;*.html;*.htm;*.css;*.js;*.inc;*.asp;*.aspx;*.phtml;*.json;*.xml;*.txt;*.htaccess|"
    "All files|*.*|Text Files (*.txt)|*.txt";
