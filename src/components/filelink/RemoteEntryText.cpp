/*
 * Builds the texts that show a listing entry to the user, with a separate wording for links and
 * for links whose target is unknown. The functions keep no state.
 */
#include "components/filelink/RemoteEntryText.h"

namespace RemoteEntryText {

QString Shown(const RemoteEntry& entry) {
    const QString name = QString::fromStdString(entry.name);
    if (!entry.isLink || entry.linkTarget.empty()) return name;
    // Both values go in with one arg call, so a file name that itself contains "%2" is shown
    // unchanged.
    return QStringLiteral("%1 → %2").arg(name, QString::fromStdString(entry.linkTarget));
}

QString Tip(const RemoteEntry& entry) {
    return entry.isLink ? QStringLiteral("Symbolic link") : QString();
}

QString ReplaceQuestion(const RemoteEntry& entry) {
    const QString name = QString::fromStdString(entry.name);
    if (!entry.isLink) return QStringLiteral("%1 already exists on the server. Replace it?").arg(name);
    if (entry.linkTarget.empty())
        return QStringLiteral(
                   "%1 already exists on the server as a symbolic link. Replace the file it points to?")
            .arg(name);
    return QStringLiteral("%1 already exists on the server as a link to %2. Replace the file it points to?")
        .arg(name, QString::fromStdString(entry.linkTarget));
}

}  // namespace RemoteEntryText
