#pragma once
// How the Code Library reads the values of its tables, and how a snippet's code keeps its line breaks
// through the editing box, which knows only line feeds.
#include "components/data/DataValue.h"

#include <QString>

#include <cstdint>

class SnippetText {
public:
    // The value as text.
    static QString Text(const DataValue& value);
    // The text without leading and trailing blanks (spaces; tabs and line breaks stay).
    static QString TrimBlanks(const QString& text);
    // The number at the start of the value's text, leading blanks skipped; 0 when there is none.
    // Raises a Failure for a number outside 32 bits, rather than taking another number's place.
    static int32_t WholeNumber(const DataValue& value);
    // The code as the editing box shows it: every line break a line feed.
    static QString ForEditing(const QString& code);
    // The code to store for what the box holds: the original itself when it was not changed, so its
    // bytes stay; otherwise the box's text with the original's CR LF line breaks where it had them.
    static QString ForStore(const QString& edited, const QString& original);
};
