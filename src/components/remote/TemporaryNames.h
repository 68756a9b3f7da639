#pragma once
// The names of a save's temporary copies, over FTP, FTPS and SFTP alike: ".index.php.penwick-save-" and
// sixteen random hexadecimal digits, beside the file. Over FTP the name may be a private folder that holds
// the copy. Only a name of exactly that form, untouched for longer than any save takes, is taken for one a
// save left behind: a user's own ".index.php.penwick-backup" is not, nor the copy of a save still running.
#include "components/remote/RemoteSession.h"

#include <cstdint>
#include <string>

namespace TemporaryNames {

// Leftovers are this old at least; no save takes a day.
constexpr int64_t kLeftoverAgeSeconds = 24 * 60 * 60;

// A fresh temporary name for the file at path, in its folder.
std::string Beside(const std::string& path);
// A fresh name beside the file at path for the old file, moved aside while a save replaces it in two steps:
// ".index.php.penwick-old-" and six random letters or digits. Never taken for a leftover: it may be the only
// copy of the file.
std::string Aside(const std::string& path);
// Whether name is one Beside makes for a file called fileName.
bool IsOurs(const std::string& name, const std::string& fileName);
// Whether a listed entry is a temporary copy of fileName (or its folder) that a save left behind: ours, and
// not changed for kLeftoverAgeSeconds before now.
bool IsLeftover(const RemoteEntry& entry, const std::string& fileName, int64_t now);
// Whether something changed at modified (seconds since 1970, -1 unknown) is surely older than a leftover.
bool IsOldEnough(int64_t modified, int64_t now);

}  // namespace TemporaryNames
