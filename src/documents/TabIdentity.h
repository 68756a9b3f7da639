#pragma once
// What the journal of unsaved text keeps of a tab besides its text, and how it is read back: the file it
// names (a full local path, or a server address and path, never a password), its encoding, its kind and
// the file's stamp as last read or written.
#include "components/filelink/FileLink.h"
#include "components/journal/TabJournal.h"
#include "components/text/TextEncoding.h"

#include <optional>
#include <string>

struct TabIdentity {
    FileInfo file;  // names no file for an untitled tab
    TextEncoding encoding;
    std::string kind;
    std::optional<FileLink::Stamp> stamp;

    JournalIdentity ToJournal() const;
    // Keys it does not know are passed over; a server path it cannot read leaves the tab untitled.
    static TabIdentity FromJournal(const JournalIdentity& identity);
};
