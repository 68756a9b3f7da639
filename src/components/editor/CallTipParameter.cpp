/*
 * Finds which argument of a call is being typed and where the matching parameter stands in the
 * call tip. ArgumentAt counts the commas that belong to the call itself, and ParameterSpan splits
 * the declaration at its own commas and picks the piece with that index. Both step over quoted
 * text, and -1 from the first yields the empty span {0, 0} from the second.
 */
#include "components/editor/CallTipParameter.h"

#include <vector>

namespace {

bool Opens(char c) {
    return c == '(' || c == '[' || c == '{';
}

bool Closes(char c) {
    return c == ')' || c == ']' || c == '}';
}

bool IsQuote(char c) {
    return c == '\'' || c == '"' || c == '`';
}

// A declaration writes optional parameters in brackets ("[, int $flags]"): they are no part of its name.
bool IsPadding(char c) {
    return c == ' ' || c == '\t' || c == '[' || c == ']' || c == ',';
}

}  // namespace

int CallTipParameter::ArgumentAt(std::string_view typed) {
    int argument = 0;
    int depth = 0;
    char quote = 0;
    // The text starts behind the call's opening bracket. "a, g(b, c), " gives 2, because the comma
    // inside g's brackets is at depth 1.
    for (size_t at = 0; at < typed.size(); ++at) {
        const char c = typed[at];
        if (quote) {
            if (c == '\\')
                ++at;  // an escaped character, a quote among them
            else if (c == quote)
                quote = 0;
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == '\n' || c == '\r') {
            // A line break outside quotes ends the search, even within nested brackets.
            return -1;
        } else if (Opens(c)) {
            ++depth;
        } else if (Closes(c)) {
            // A closing bracket with nothing left open closes the call itself, so no argument is
            // being typed.
            if (--depth < 0) return -1;
        } else if (c == ',' && depth == 0) {
            ++argument;
        }
    }
    return argument;
}

std::pair<size_t, size_t> CallTipParameter::ParameterSpan(std::string_view tip, int argument) {
    tip = tip.substr(0, tip.find('\n'));
    const size_t open = tip.find('(');
    if (open == std::string_view::npos || argument < 0) return {0, 0};
    // The parameters as [start, end) between the declaration's brackets.
    std::vector<std::pair<size_t, size_t>> parameters;
    size_t start = open + 1;
    int depth = 0;
    char quote = 0;
    // Declared outside the loop because the place where it stops is the end of the last parameter.
    size_t at = start;
    for (; at < tip.size(); ++at) {
        const char c = tip[at];
        if (quote) {
            if (c == '\\')
                ++at;
            else if (c == quote)
                quote = 0;
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == '(') {
            // Only round brackets nest here. In "f(int $a [, int $b])" the comma must still split,
            // though it stands inside square brackets.
            ++depth;
        } else if (c == ')' && depth-- == 0) {
            break;
        } else if (c == ',' && depth == 0) {
            parameters.emplace_back(start, at);
            start = at + 1;
        }
    }
    // An escape at the very end of the tip moves the index past its size, hence the limit.
    parameters.emplace_back(start, std::min(at, tip.size()));
    // Trimming turns "int $a [" into "int $a" and " int $b]" into "int $b".
    for (auto& [from, to] : parameters) {
        while (from < to && IsPadding(tip[from]))
            ++from;
        while (to > from && IsPadding(tip[to - 1]))
            --to;
    }
    if (parameters.size() == 1 && parameters[0].first == parameters[0].second) return {0, 0};  // "f()"
    if (static_cast<size_t>(argument) < parameters.size()) return parameters[size_t(argument)];
    // A last parameter with "..." takes all further arguments: for "f($a, ...$rest)", index 5
    // still gives "...$rest".
    const auto [from, to] = parameters.back();
    if (tip.substr(from, to - from).find("...") != std::string_view::npos) return parameters.back();
    return {0, 0};
}
