#pragma once
// What both savers (FTP and FTPS, SFTP) tell the user about a save: notes, and permissions as they are
// written on servers.
#include <cstdio>
#include <string>
#include <vector>

namespace UploadNotes {

// "0640"
inline std::string Octal(int permissions) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", permissions & 07777);
    return text;
}

inline void Note(std::vector<std::string>* notes, const std::string& note) {
    if (notes) notes->push_back(note);
}

}  // namespace UploadNotes
