/*
 * Splits the check's output into lines, lets ReadLine sort each one into a flag, an error row or
 * the first unrecognised line, and settles the verdict only once all are read. An error line is
 * parsed while it still names the checked file, because that path marks where the message ends.
 * Only then is the path replaced by the shown name. PaneRows works apart from this and turns
 * finished rows into HTML.
 */
#include "components/php/PhpLintReport.h"

#include <algorithm>
#include <optional>

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kClean = "No syntax errors detected";
constexpr std::string_view kErrorsSaid = "Errors parsing ";
constexpr std::string_view kOnLine = " on line ";
constexpr std::string_view kIn = " in ";
constexpr size_t kLongestKind = 40;  // "Recoverable fatal error", with room

std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    // An empty text is found at every position without moving start on, so the loop below would
    // never end.
    if (from.empty()) return std::string(text);
    for (size_t start = 0;;) {
        const size_t at = text.find(from, start);
        out.append(text.substr(start, at - start));
        if (at == npos) return out;
        out.append(to);
        start = at + from.size();
    }
}

bool IsKind(std::string_view kind) {
    // Letters and spaces only: text before a first colon that holds a slash, digit or dot, such as
    // a path, is no kind of error.
    return !kind.empty() && kind.size() <= kLongestKind && std::all_of(kind.begin(), kind.end(), [](char c) {
        return c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// The whole text must be digits: "12" gives 1 * 10 + 2 = 12, while "12 or so" gives nothing, and
// the line is then not taken for an error.
std::optional<int64_t> LineNumber(std::string_view number) {
    constexpr size_t kDigits = 18;  // fits in an int64_t
    if (number.empty() || number.size() > kDigits) return {};
    int64_t line = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return {};
        line = line * 10 + (c - '0');
    }
    return line;
}

// "Parse error:  syntax error, ... in /tmp/x.php on line 3", after any "PHP ": the message and its line.
// The place is looked for as the file given first: a message may hold " on line " of its own
// ("Unclosed '{' on line 2 in /tmp/x.php on line 4"). A check run through another program may name
// another path; then the last " on line " is the place's.
std::optional<ErrorRow> ErrorOf(std::string_view line, std::string_view checkedPath) {
    if (line.starts_with("PHP ")) line.remove_prefix(4);
    const size_t colon = line.find(':');
    if (colon == npos || !IsKind(line.substr(0, colon))) return {};
    const std::string_view kind = line.substr(0, colon);
    std::string_view rest = line.substr(colon + 1);
    // A message of nothing but spaces makes the search answer npos, and removing more than the
    // view holds is undefined; hence the min.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));

    const std::string place = std::string(kIn).append(checkedPath).append(kOnLine);
    size_t in = checkedPath.empty() ? npos : rest.rfind(place);
    size_t number = in == npos ? npos : in + place.size();
    if (in == npos) {
        const size_t onLine = rest.rfind(kOnLine);
        if (onLine == npos) return {};
        in = rest.rfind(kIn, onLine);
        if (in == npos) return {};
        number = onLine + kOnLine.size();
    }
    const std::optional<int64_t> lineNumber = LineNumber(rest.substr(number));
    if (!lineNumber) return {};
    std::string message(rest.substr(0, in));
    // A "Fatal error" keeps its kind in front of the message.
    if (kind != "Parse error") message = std::string(kind).append(": ").append(message);
    return ErrorRow{*lineNumber, std::move(message), {}};
}

}  // namespace

PhpLintReport::PhpLintReport(std::string_view output, std::string_view checkedPath,
                             std::string_view shownName) {
    for (size_t start = 0; start < output.size();) {
        // A last line without a newline runs to the end of the output; start then passes the size
        // and the loop ends.
        const size_t end = std::min(output.find('\n', start), output.size());
        ReadLine(output.substr(start, end - start), checkedPath, shownName);
        start = end + 1;
    }
    if (mErrors.empty() && mErrorsSaid)
        mErrors.push_back({0, "the file has errors; the check did not say where", {}});
    // Errors outweigh a clean line, should the output hold both.
    mVerdict = !mErrors.empty() ? Verdict::Errors : mClean ? Verdict::Clean : Verdict::Unknown;
}

void PhpLintReport::ReadLine(std::string_view line, std::string_view checkedPath,
                             std::string_view shownName) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == npos) return;
    if (line.starts_with(kClean)) {
        mClean = true;
    } else if (line.starts_with(kErrorsSaid)) {
        // Noted apart from the rows, since this line gives no place; it matters only if no row was
        // found.
        mErrorsSaid = true;
    } else if (std::optional<ErrorRow> error = ErrorOf(line, checkedPath)) {
        error->message = Replaced(error->message, checkedPath, shownName);
        AddError(std::move(*error));
    } else if (mUnrecognised.empty()) {
        // Kept whatever the verdict turns out to be; later unrecognised lines are dropped.
        mUnrecognised = Replaced(line, checkedPath, shownName);
    }
}

// With its errors both shown and logged, PHP prints each twice.
void PhpLintReport::AddError(ErrorRow error) {
    // Rows are compared whole, after "PHP " and the path have been dealt with, so the two
    // printings come out equal.
    if (std::find(mErrors.begin(), mErrors.end(), error) == mErrors.end())
        mErrors.push_back(std::move(error));
}

std::string PhpLintReport::PaneRows(const std::vector<ErrorRow>& errors) {
    std::string rows;
    for (const ErrorRow& error : errors) {
        const std::string number = std::to_string(error.line);
        if (error.line > 0) rows.append("<a href='Line#").append(number).append("'>");
        rows.append(kRowLead);
        if (error.line > 0) rows.append(number).append(": ");
        rows.append(ErrorReportBuilder::Escaped(error.message));
        rows.append(error.line > 0 ? "</a><br>\n" : "<br>\n");
    }
    return rows;
}
