#pragma once
// How the server windows name a listing entry to the user: a symbolic link shows as one, with the path it
// holds where the server said it, as file managers show links.
#include "components/remote/RemoteSession.h"

#include <QString>

namespace RemoteEntryText {
// "index.php", or for a link "index.php → releases/index.php" (just the name when the target is unknown).
QString Shown(const RemoteEntry& entry);
// The tooltip of a link; empty for anything else.
QString Tip(const RemoteEntry& entry);
// The question before entry, already in the server folder, is replaced. A link's own file is not replaced:
// the bytes go to the file it points to, and the question says so.
QString ReplaceQuestion(const RemoteEntry& entry);
}  // namespace RemoteEntryText
