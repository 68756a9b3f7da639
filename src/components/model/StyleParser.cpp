/*
 * Turns style sheet text into a map from selector to properties and notes, with a line number,
 * what it cannot read. Comments are first blanked in a copy of the same length, so one offset
 * serves both the text and the line table. ParseRule then goes from rule to rule, and a rule's
 * selectors and declarations are all checked before any of it is stored. The steps share a Context
 * whose view points into the blanked copy, so that copy has to outlive it.
 */
#include "components/model/StyleParser.h"

#include "components/text/AsciiCase.h"
#include "components/text/LineBreakScanner.h"
#include "components/text/TextBlock.h"
#include "components/text/Utf8.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace {
// A file of garbage must not turn into a million messages nobody reads.
constexpr size_t kMaxProblems = 100;

// Both lists are lower case because selectors are lowered before they are looked up here.
const std::array<std::string_view, 6> kKinds = {"php", "html", "css", "js", "asp", "txt"};
const std::array<std::string_view, 16> kTokens = {
    "default", "comment",   "keyword", "string",   "number",   "operator", "identifier", "variable",
    "tag",     "attribute", "entity",  "selector", "property", "value",    "regex",      "tab"};

struct NamedColor {
    std::string_view name;
    int32_t value;
};
// Names must be lower case: ParseColor compares them with the lowered value.
const std::array<NamedColor, 16> kColorNames = {{
    {"black", RGB(0, 0, 0)},
    {"silver", RGB(192, 192, 192)},
    {"gray", RGB(128, 128, 128)},
    {"white", RGB(255, 255, 255)},
    {"maroon", RGB(128, 0, 0)},
    {"red", RGB(255, 0, 0)},
    {"purple", RGB(128, 0, 128)},
    {"fuchsia", RGB(255, 0, 255)},
    {"green", RGB(0, 128, 0)},
    {"lime", RGB(0, 255, 0)},
    {"olive", RGB(128, 128, 0)},
    {"yellow", RGB(255, 255, 0)},
    {"navy", RGB(0, 0, 128)},
    {"blue", RGB(0, 0, 255)},
    {"teal", RGB(0, 128, 128)},
    {"aqua", RGB(0, 255, 255)},
}};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

template <size_t N> bool OneOf(const std::array<std::string_view, N>& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The quoted piece of user text in a message: short, one line, no control bytes.
std::string Quote(std::string_view text) {
    constexpr size_t kMax = 40;
    text = Trim(text);
    std::string out;
    for (char c : text.substr(0, kMax))
        out += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    if (text.size() > kMax) {
        // Never end in the middle of a UTF-8 sequence.
        while (!out.empty() && Utf8::IsContinuation(out.back()))
            out.pop_back();
        // With its continuation bytes popped, a lead byte would stand alone, so it goes too, even
        // when the cut fell right after a whole character.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
        out += "...";
    }
    return "'" + out + "'";
}

// Where each line starts, so that an offset becomes "line N" with CRLF, LF or CR breaks alike.
class LineTable {
public:
    explicit LineTable(std::string_view text) {
        mStarts.push_back(0);
        LineBreakScanner breaks;
        breaks.Scan(text, [this](size_t, size_t next, LineBreakScanner::Kind) { mStarts.push_back(next); });
        breaks.Finish([&](size_t, size_t, LineBreakScanner::Kind) { mStarts.push_back(text.size()); });
    }
    size_t LineOf(size_t offset) const {
        return static_cast<size_t>(std::upper_bound(mStarts.begin(), mStarts.end(), offset) -
                                   mStarts.begin());
    }

private:
    std::vector<size_t> mStarts;
};

struct Context {
    std::string_view text;  // comments already blanked
    LineTable lines;
    std::vector<std::string>* problems;
    StyleRules* rules;

    // Does nothing when the caller wants no problems. The list ends at 101 entries: 100 problems,
    // then one saying that more were left out, after which the size test refuses the rest.
    void Note(size_t offset, const std::string& what) const {
        if (!problems || problems->size() > kMaxProblems) return;
        if (problems->size() == kMaxProblems)
            problems->push_back("line " + std::to_string(lines.LineOf(offset)) +
                                ": further problems not listed");
        else
            problems->push_back("line " + std::to_string(lines.LineOf(offset)) + ": " + what);
    }
};

// The end of a quoted string starting at open: its closing quote, or the end of its line when it has none.
size_t SkipString(std::string_view text, size_t open) {
    // The result is always past open, so loops that call this move on. A backslash has no special
    // meaning: the next quote of the same kind closes the string. Without one, the line break
    // itself is where reading resumes, so a forgotten quote spoils no more than its own line.
    const char quote = text[open];
    size_t i = open + 1;
    while (i < text.size() && text[i] != quote && text[i] != '\n' && text[i] != '\r')
        ++i;
    return i < text.size() && text[i] == quote ? i + 1 : i;
}

// Comments become blanks of the same length, keeping line breaks, so that offsets and line numbers
// still match the file.
std::string BlankComments(std::string_view css, std::vector<size_t>& unclosed) {
    std::string out(css);
    size_t i = 0;
    while (i < out.size()) {
        if (out[i] == '"' || out[i] == '\'') {
            i = SkipString(out, i);
        } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            const size_t close = out.find("*/", i + 2);
            // A comment that is never closed blanks the rest of the text, so nothing after it is
            // read as a rule.
            const size_t end = close == std::string::npos ? out.size() : close + 2;
            if (close == std::string::npos) unclosed.push_back(i);
            for (size_t j = i; j < end; ++j)
                if (out[j] != '\n' && out[j] != '\r') out[j] = ' ';
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

// --- values ---

std::optional<int> HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

std::optional<int32_t> ParseHexColor(std::string_view hex) {
    if (hex.size() != 3 && hex.size() != 6) return std::nullopt;
    int parts[6] = {};
    for (size_t i = 0; i < hex.size(); ++i) {
        const auto d = HexDigit(hex[i]);
        if (!d) return std::nullopt;
        parts[i] = *d;
    }
    // A single digit stands for itself doubled, and d * 16 + d is d * 17: "fa0" gives 255, 170 and
    // 0, the same as "ffaa00".
    if (hex.size() == 3) return RGB(parts[0] * 17, parts[1] * 17, parts[2] * 17);
    return RGB(parts[0] * 16 + parts[1], parts[2] * 16 + parts[3], parts[4] * 16 + parts[5]);
}

// A whole number from 0 to 255, spaces around it allowed.
std::optional<int> ParseChannel(std::string_view text) {
    text = Trim(text);
    // Three digits at most keep value at 999 or below, so the sum cannot overflow before the range
    // is tested.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value <= 255 ? std::optional<int>(value) : std::nullopt;
}

std::optional<int32_t> ParseRgbFunction(std::string_view args) {
    int channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        const size_t comma = args.find(',');
        // The first two channels need a comma after them and the third must have none, so both
        // "1,2" and "1,2,3,4" are refused.
        if ((i < 2) == (comma == std::string_view::npos)) return std::nullopt;
        const auto channel = ParseChannel(args.substr(0, comma));
        if (!channel) return std::nullopt;
        channels[i] = *channel;
        args = i < 2 ? args.substr(comma + 1) : std::string_view();
    }
    return RGB(channels[0], channels[1], channels[2]);
}

std::optional<int32_t> ParseColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') return ParseHexColor(value.substr(1));
    const std::string lower = AsciiLowered(value);
    // A text that passes both tests has at least five characters, so size() - 5 cannot wrap.
    // "rgb()" leaves empty arguments, which ParseRgbFunction refuses.
    if (lower.starts_with("rgb(") && lower.ends_with(")"))
        return ParseRgbFunction(std::string_view(lower).substr(4, lower.size() - 5));
    for (const NamedColor& named : kColorNames)
        if (named.name == lower) return named.value;
    return std::nullopt;
}

// The first family of a list, quoted or not; inner runs of spaces become one space.
std::optional<std::string> ParseFontFamily(std::string_view value) {
    std::string_view family;
    // The value must not be empty, since front() is read at once; ApplyDeclaration refuses empty
    // values before it calls a setter.
    if (value.front() == '"' || value.front() == '\'') {
        const size_t close = value.find(value.front(), 1);
        if (close == std::string_view::npos) return std::nullopt;
        family = value.substr(1, close - 1);
    } else {
        family = value.substr(0, value.find(','));
    }
    std::string out;
    // Trimming first means the first character is never a space, so out is not empty when
    // out.back() is read.
    for (char c : Trim(family)) {
        if (!IsSpace(c))
            out += c;
        else if (out.back() != ' ')
            out += ' ';
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// Points: "10", "10pt" or "10.5pt", rounded to whole points.
std::optional<int> ParseFontSize(std::string_view value) {
    std::string number = AsciiLowered(value);
    if (number.ends_with("pt")) number.resize(number.size() - 2);
    int whole = 0;
    size_t i = 0;
    // Stopping once whole reaches 10000 prevents overflow. The digits left over then fail the end
    // test below: "123456" stops after 12345 with i at 5, not 6.
    for (; i < number.size() && IsDigit(number[i]) && whole < 10000; ++i)
        whole = whole * 10 + (number[i] - '0');
    if (i == 0) return std::nullopt;
    if (i < number.size() && number[i] == '.') {
        const size_t firstDecimal = ++i;
        while (i < number.size() && IsDigit(number[i]))
            ++i;
        if (i == firstDecimal) return std::nullopt;
        // The first decimal alone decides the rounding: "10.5" becomes 11 and "10.49" stays 10.
        // The range is tested afterwards, so "0.5" passes as 1 while "500.5" becomes 501 and is
        // refused.
        if (number[firstDecimal] >= '5') ++whole;
    }
    if (i != number.size() || whole < 1 || whole > 500) return std::nullopt;
    return whole;
}

std::optional<bool> ParseFontWeight(std::string_view value) {
    const std::string lower = AsciiLowered(value);
    if (lower == "bold") return true;
    if (lower == "normal") return false;
    // The limit of four characters, digits only, is what lets std::stoi run without throwing.
    if (lower.empty() || lower.size() > 4 || !std::all_of(lower.begin(), lower.end(), IsDigit))
        return std::nullopt;
    const int weight = std::stoi(lower);
    if (weight < 1 || weight > 1000) return std::nullopt;
    // Numeric weights are reduced to bold or not: 600 is bold, 500 is not.
    return weight >= 600;
}

std::optional<bool> ParseFontStyle(std::string_view value) {
    const std::string lower = AsciiLowered(value);
    if (lower == "italic") return true;
    if (lower == "normal") return false;
    return std::nullopt;
}

// --- properties ---

using Setter = bool (*)(StyleProperties&, std::string_view);

// One setter for all the colour fields, the field being chosen at compile time. A value that is no
// colour leaves the field as it was.
template <int32_t StyleProperties::*Field> bool SetColor(StyleProperties& p, std::string_view value) {
    const auto color = ParseColor(value);
    if (color) p.*Field = *color;
    return color.has_value();
}

// A row of the table that ApplyDeclaration looks names up in. The setter parses the value, stores
// it and answers whether it was understood.
struct Property {
    std::string_view name;
    bool editorOnly;
    Setter set;
};

// Names are lower case, as FindProperty gets them lowered. "background" and "background-color"
// write the same field, so within one block the later of the two wins.
const std::array<Property, 12> kProperties = {{
    {"color", false, SetColor<&StyleProperties::color>},
    {"background", false, SetColor<&StyleProperties::background>},
    {"background-color", false, SetColor<&StyleProperties::background>},
    {"font-family", false,
     [](StyleProperties& p, std::string_view v) {
         const auto family = ParseFontFamily(v);
         if (family) p.fontFamily = *family;
         return family.has_value();
     }},
    {"font-size", false,
     [](StyleProperties& p, std::string_view v) {
         const auto size = ParseFontSize(v);
         if (size) p.fontSize = *size;
         return size.has_value();
     }},
    {"font-weight", false,
     [](StyleProperties& p, std::string_view v) {
         // Unlike the colour setters, this one clears the field on a bad value. ApplyRule throws
         // the whole block away in that case, so the loss goes no further.
         p.bold = ParseFontWeight(v);
         return p.bold.has_value();
     }},
    {"font-style", false,
     [](StyleProperties& p, std::string_view v) {
         p.italic = ParseFontStyle(v);
         return p.italic.has_value();
     }},
    {"caret-color", true, SetColor<&StyleProperties::caretColor>},
    {"selection-background", true, SetColor<&StyleProperties::selectionBackground>},
    {"current-line-background", true, SetColor<&StyleProperties::currentLineBackground>},
    {"line-number-color", true, SetColor<&StyleProperties::lineNumberColor>},
    {"line-number-background", true, SetColor<&StyleProperties::lineNumberBackground>},
}};

const Property* FindProperty(std::string_view name) {
    for (const Property& p : kProperties)
        if (p.name == name) return &p;
    return nullptr;
}

// --- rules ---

bool ValidSelector(std::string_view selector) {
    // These three stand alone and take no token: "editor.keyword" falls through to the kinds below
    // and fails there, as does a bare "*".
    if (selector == "editor" || selector == "tabs" || selector == "errors") return true;
    const size_t dot = selector.find('.');
    if (dot == std::string_view::npos) return OneOf(kKinds, selector);
    const std::string_view kind = selector.substr(0, dot);
    // The split is at the first dot, so in "php.keyword.x" the token is "keyword.x", which is not
    // in the list.
    return (kind == "*" || OneOf(kKinds, kind)) && OneOf(kTokens, selector.substr(dot + 1));
}

// The selectors of a rule, lower case; none when one of them is not understood.
std::vector<std::string> ParseSelectors(const Context& c, size_t start, size_t end) {
    std::vector<std::string> selectors;
    bool ok = true;
    size_t from = start;
    const std::string_view text = c.text.substr(0, end);  // a search past the rule would make files quadratic
    // Running while from equals end gives the piece after a trailing comma its turn: "php, {" is
    // noted as having an empty selector. The loop goes on after a bad selector, so each one in the
    // rule is noted.
    while (from <= end) {
        const size_t comma = std::min(text.find(',', from), end);
        const std::string selector = AsciiLowered(Trim(c.text.substr(from, comma - from)));
        if (!ValidSelector(selector)) {
            c.Note(start, selector.empty() ? "empty selector in " + Quote(c.text.substr(start, end - start))
                                           : "unknown selector " + Quote(selector));
            ok = false;
        }
        selectors.push_back(selector);
        from = comma + 1;
    }
    if (!ok) selectors.clear();
    return selectors;
}

// One "property: value" at [start, end); false, after noting why, when it cannot be used.
bool ApplyDeclaration(const Context& c, size_t start, size_t end, bool editor, StyleProperties& props) {
    // Has no bound of its own: the piece must hold something other than spaces, which ApplyBlock
    // checks before calling.
    while (IsSpace(c.text[start]))
        ++start;  // so that the line noted is the declaration's own
    const std::string_view declaration = c.text.substr(start, end - start);
    // Only the first colon splits, so a value may contain more of them.
    const size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) {
        c.Note(start, "expected 'property: value' but found " + Quote(declaration));
        return false;
    }
    const std::string name = AsciiLowered(Trim(declaration.substr(0, colon)));
    const std::string_view value = Trim(declaration.substr(colon + 1));
    const Property* property = FindProperty(name);
    if (!property) {
        c.Note(start, "unknown property " + Quote(name));
        return false;
    }
    if (property->editorOnly && !editor) {
        c.Note(start, name + " is only for the editor rule");
        return false;
    }
    // The empty test has to come first, because the font-family setter reads the first character
    // without looking.
    if (value.empty() || !property->set(props, value)) {
        c.Note(start, "bad value " + Quote(value) + " for " + name);
        return false;
    }
    return true;
}

// The declarations of a block at [start, end), split at semicolons outside quotes.
bool ApplyBlock(const Context& c, size_t start, size_t end, bool editor, StyleProperties& props) {
    bool ok = true;
    size_t from = start;
    // The step at i == end handles a last declaration that has no semicolon; this is also why a
    // string skip is held back to end.
    for (size_t i = start; i <= end;) {
        if (i < end && (c.text[i] == '"' || c.text[i] == '\'')) {
            i = std::min(SkipString(c.text, i), end);
            continue;
        }
        if (i == end || c.text[i] == ';') {
            if (!Trim(c.text.substr(from, i - from)).empty())
                ok = ApplyDeclaration(c, from, i, editor, props) && ok;
            from = i + 1;
        }
        ++i;
    }
    return ok;
}

// A whole rule: applied only when its selectors and every declaration are understood.
void ApplyRule(const Context& c, size_t selectorStart, size_t bodyStart, size_t bodyEnd) {
    const std::vector<std::string> selectors = ParseSelectors(c, selectorStart, bodyStart - 1);
    if (selectors.empty()) return;
    // Every selector must be "editor": a rule for "editor, php" may not set caret-color, as it
    // would give php a property meant for the editor alone.
    const bool editor =
        std::all_of(selectors.begin(), selectors.end(), [](auto& s) { return s == "editor"; });
    StyleProperties props;
    // The block fills a local props, so one that fails at its last declaration leaves the stored
    // rules untouched.
    if (!ApplyBlock(c, bodyStart, bodyEnd, editor, props)) return;
    // A selector seen again adds to what it had, like a later rule in any style sheet.
    for (const std::string& selector : selectors)
        c.rules->rules[selector] = props.Over(c.rules->rules[selector]);
}

// Where the next rule's selector starts when a '{' turns up inside a block that was never closed:
// after the last complete declaration, or on the line of that '{' when a declaration lacks its ';'.
// Only the block itself is searched, so a file of nothing but '{' stays linear.
size_t RecoveryStart(std::string_view text, size_t bodyStart, size_t brace) {
    const std::string_view body = text.substr(bodyStart, brace - bodyStart);
    const size_t semicolon = body.find_last_of(';');
    const size_t start = semicolon == std::string_view::npos ? 0 : semicolon + 1;
    // No colon after the last semicolon means that what stands there is already the next selector,
    // as in "php { color: red; html {", where reading resumes right after the semicolon.
    if (body.find(':', start) == std::string_view::npos) return bodyStart + start;
    const size_t lineBreak = body.find_last_of("\r\n");
    // In "php {color: red" followed by "html {" on the next line, bodyStart is 5 and the break is
    // at 10 in the body, so the answer is 16, the "h" of html. With no break after the last
    // semicolon, the two cannot be told apart; reading resumes at the brace, and that rule is
    // refused for its empty selector.
    return (lineBreak == std::string_view::npos || lineBreak < start) ? brace : bodyStart + lineBreak + 1;
}

// The end of the block opening at bodyStart: its '}', a '{' that starts the next rule, or the end.
size_t BlockEnd(std::string_view text, size_t bodyStart) {
    size_t i = bodyStart;
    while (i < text.size() && text[i] != '}' && text[i] != '{') {
        // A brace between quotes belongs to the value and does not end the block.
        if (text[i] == '"' || text[i] == '\'')
            i = SkipString(text, i);
        else
            ++i;
    }
    return i;
}

// One rule from i on; answers where the next one starts, always past i.
size_t ParseRule(const Context& c, size_t i) {
    const std::string_view text = c.text;
    const size_t open = text.find_first_of("{}", i);
    if (open == std::string_view::npos) {
        c.Note(i, "expected '{' after " + Quote(text.substr(i)));
        return text.size();
    }
    // A closing brace ahead of any opening one takes with it only the text before it; the next
    // rule is read as usual.
    if (text[open] == '}') {
        const std::string_view before = Trim(text.substr(i, open - i));
        c.Note(open, before.empty() ? "'}' without a rule" : "expected '{' before " + Quote(before));
        return open + 1;
    }
    const size_t close = BlockEnd(text, open + 1);
    if (close < text.size() && text[close] == '}') {
        ApplyRule(c, i, open + 1, close);
        return close + 1;
    }
    // Nothing of the unclosed rule is applied, not even its complete declarations.
    c.Note(i, "'}' missing for " + Quote(text.substr(i, open - i)) + "; rule skipped");
    if (close == text.size()) return close;
    // Lies at or after open + 1, so it is past i even when the block is empty.
    return RecoveryStart(text, open + 1, close);
}
}  // namespace

void StyleParser::Parse(const TextBlock& styleText) {
    // Collected apart and moved in at the end, so problems from the previous parse are replaced,
    // as are the rules: a selector gone from the text is gone from the map too.
    std::vector<std::string> problems;
    // The same object, filled again: every document holding it sees the new rules.
    *mRules = ParseText(styleText.Text(), &problems);
    mProblems = std::move(problems);
}

StyleRules StyleParser::ParseText(std::string_view css, std::vector<std::string>* problems) {
    if (problems) problems->clear();
    // A UTF-8 byte order mark would otherwise stick to the first selector and make it unknown.
    if (css.starts_with("\xEF\xBB\xBF")) css.remove_prefix(3);
    std::vector<size_t> unclosedComments;
    const std::string text = BlankComments(css, unclosedComments);
    StyleRules rules;
    const Context c{text, LineTable(text), problems, &rules};
    // Noted before any rule is read, so this message can precede ones for earlier lines.
    for (size_t start : unclosedComments)
        c.Note(start, "comment without its closing */");
    size_t i = 0;
    while (true) {
        // Skipping spaces here makes a noted line the one the selector is on, and lets blank text
        // at the end finish the loop instead of counting as a rule without a brace.
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i >= text.size()) break;
        i = ParseRule(c, i);
    }
    return rules;
}
