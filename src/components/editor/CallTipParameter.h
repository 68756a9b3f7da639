#pragma once
// Which parameter of a call the caret is in, for the call tip to mark it: the arguments typed so far are
// counted by their commas, and the declaration the tip shows is cut into its parameters the same way.
#include <cstddef>
#include <string_view>
#include <utility>

class CallTipParameter {
public:
    // typed: the text between the call's "(" and the caret. The number of the argument the caret is in,
    // from 0: the commas before it that are not inside nested brackets ((), [], {}) or strings. -1 once
    // the call is left: its ")" was typed, or a line break outside a string.
    static int ArgumentAt(std::string_view typed);
    // Where the parameter of that number is in the first line of a tip ("int $length" in
    // "str_pad(string $string, int $length, ...)"): its start and end. A number past the last parameter
    // marks the last one when it takes the rest ("..."); {0, 0} when there is none to mark.
    static std::pair<size_t, size_t> ParameterSpan(std::string_view tip, int argument);
};
