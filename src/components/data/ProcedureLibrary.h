#pragma once
// The snippet table of the Code Library. Its file uses bytes that UTF-8 text never holds as
// delimiters, so that code is stored exactly as typed, line breaks, commas and quotes included.
#include <string_view>

namespace ProcedureLibrary {

// Makes an empty snippet table where there is no shipped library to copy from, so that a fresh
// data folder still gets a working Code Library.
inline constexpr std::string_view kCreateEmpty =
    "Create Table ProcedureLib (ID Integer, Name Text, Date Text, AuthorsID Integer, SnippetTypesID Integer, "
    "CodeText Text) [extension=dat, Delimited=true, RecordDelimiter=chr$(255) & chr$(254), "
    "TextQualifier=chr$(252), FieldDelimiter=chr$(253)]";

}  // namespace ProcedureLibrary
