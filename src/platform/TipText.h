#pragma once
// Tool tips of text from outside Penwick: file names, server answers, log messages. Qt reads a tip as
// markup when it merely looks like some ("<img src=…>" would show a picture), so such text is escaped
// into a paragraph of its own. A tip is laid out whole on the window's thread, so a long message is cut.
#include <QString>
#include <QStringList>

#include <string_view>

namespace TipText {

// A tip shows at most this many characters of each message, and "…" after a message it cut.
constexpr qsizetype kCharacters = 1000;

// The text as it stands, line breaks and blanks kept, never read as markup.
QString Plain(const QString& text);
// Messages one under the other, each cut after kCharacters, wrapping as wide as the tip allows.
QString Messages(const QStringList& messages);
// The same for one message in UTF-8, of any size: only its first characters are decoded.
QString Message(std::string_view utf8);

}  // namespace TipText
