#pragma once
// Whether two tabs' files are one file, so that opening a file already open shows its tab instead of a
// second copy that would overwrite the first's saves. Local files: the same file on disk, whatever the
// spelling of the path (a symbolic link, "..", a second slash); a file not there yet by its clean path.
// Server files: the same server (protocol, host, port and user) and the same path on it.
#include "components/remote/FileInfo.h"

bool SameFile(const FileInfo& a, const FileInfo& b);
