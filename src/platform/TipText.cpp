#include "platform/TipText.h"

#include <algorithm>

namespace TipText {

QString Plain(const QString& text) {
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

QString Messages(const QStringList& messages) {
    QStringList lines;
    for (const QString& message : messages) {
        const bool cut = message.size() > kCharacters;
        lines << (cut ? message.left(kCharacters) + QChar(0x2026) : message).toHtmlEscaped();
    }
    return QStringLiteral("<p>%1</p>").arg(lines.join(QStringLiteral("<br>")));
}

QString Message(std::string_view utf8) {
    // No character takes more than four bytes: these hold more than the tip shows, and are cut by
    // characters below.
    const size_t enough = size_t(kCharacters) * 4 + 4;
    return Messages({QString::fromUtf8(utf8.data(), qsizetype(std::min(utf8.size(), enough)))});
}

}  // namespace TipText
