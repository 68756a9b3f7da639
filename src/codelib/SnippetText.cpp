/*
 * Converts stored values and snippet code between the form in the tables and the form used for
 * editing. ForEditing reduces line breaks to LF, and ForStore needs the original text again to
 * decide which breaks to write back.
 */
#include "codelib/SnippetText.h"

#include "components/base/Failure.h"

#include <QRegularExpression>

#include <limits>

QString SnippetText::Text(const DataValue& value) {
    return QString::fromStdString(value.Text());
}

QString SnippetText::TrimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

int32_t SnippetText::WholeNumber(const DataValue& value) {
    const int64_t number = value.Number();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        throw Failure("The number " + value.Text() + " is too large for an ID.");
    return static_cast<int32_t>(number);
}

QString SnippetText::ForEditing(const QString& code) {
    // CR LF is tried first, so the pair becomes one line feed rather than two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r"));
    return QString(code).replace(lineBreak, QStringLiteral("\n"));
}

QString SnippetText::ForStore(const QString& edited, const QString& original) {
    // Unedited code goes back exactly as it was, even with mixed line breaks. Otherwise an
    // original "a\r\nb" edited to "a\nc" is stored as "a\r\nc".
    if (edited == ForEditing(original)) return original;
    if (!original.contains(QLatin1String("\r\n"))) return edited;
    return QString(edited).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}
