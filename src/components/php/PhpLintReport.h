#pragma once
// What PHP's syntax check ("php -l file") printed about one file, as rows of the Errors pane. It knows
// nothing of Qt, so that it is tested without a window.
//
// The check prints, on its output or its error stream as PHP's settings say, with or without "PHP "
// before the kind of error, and sometimes both ways at once:
//   PHP Parse error:  syntax error, unexpected token ";" in /tmp/penwick-check-a1.php on line 3
//   Errors parsing /tmp/penwick-check-a1.php
// or, for a file without errors,
//   No syntax errors detected in /tmp/penwick-check-a1.php
// The check runs on a copy of the text in a temporary file: what it says names the tab's file instead.
#include "components/php/ErrorReportBuilder.h"

#include <string>
#include <string_view>
#include <vector>

class PhpLintReport {
public:
    enum class Verdict {
        Clean,    // no errors
        Errors,   // rows to show
        Unknown,  // the output is none of the shapes above (the file could not be read, another program)
    };

    PhpLintReport() = default;
    // output: what the check printed, both streams; checkedPath: the file it was given, which its
    // messages name; shownName: the name they use instead.
    PhpLintReport(std::string_view output, std::string_view checkedPath, std::string_view shownName);

    Verdict GetVerdict() const { return mVerdict; }
    // The errors, each once, in the order printed, with their messages (the kind is left out of a parse
    // error's, which every row of the check is). When the check said there were errors without saying
    // where, one row of line 0 says so.
    const std::vector<ErrorRow>& Errors() const { return mErrors; }
    // The first line of an Unknown output, to say what the check said.
    const std::string& Unrecognised() const { return mUnrecognised; }

    // The rows the Errors pane shows above the error_log's, "Syntax check: 3: message", each a link to
    // its line as the log's rows are (one of line 0 is text, linked nowhere).
    static std::string PaneRows(const std::vector<ErrorRow>& errors);
    static constexpr std::string_view kRowLead = "Syntax check: ";

private:
    void ReadLine(std::string_view line, std::string_view checkedPath, std::string_view shownName);
    void AddError(ErrorRow error);

    Verdict mVerdict = Verdict::Unknown;
    std::vector<ErrorRow> mErrors;
    std::string mUnrecognised;
    bool mClean = false;
    bool mErrorsSaid = false;  // "Errors parsing ..."
};
