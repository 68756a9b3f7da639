#pragma once
// What a user reads in a label or a tip: Qt lays the text out as markup when told to, or, left to guess,
// when it looks like some ("<b>x" or "<img src=…>"). Pictures read as U+FFFC, and line breaks as "\n".
#include <QTextDocument>

inline QString ShownText(const QString& text, Qt::TextFormat format = Qt::AutoText) {
    QTextDocument document;
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        document.setHtml(text);
    else
        document.setPlainText(text);
    QString shown = document.toPlainText();
    shown.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return shown;
}
