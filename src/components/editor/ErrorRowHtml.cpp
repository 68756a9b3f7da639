/*
 * Turns one line of HTML into plain text plus the address and title of its first link. Parse walks
 * the line tag by tag, gathers the text between tags, merges its blanks and only then decodes the
 * character references. IsRow is a separate test for lines worth showing, which Parse does not
 * make itself.
 */
#include "components/editor/ErrorRowHtml.h"

#include <cstdint>

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

void AppendUtf8(std::string& out, uint32_t code) {
    // Zero, surrogate halves and numbers past the Unicode range become the replacement character,
    // so the output stays valid UTF-8. For example, 0xE9 is written as the two bytes C3 A9.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | code >> 6));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | code >> 12));
        out.push_back(char(0x80 | (code >> 6 & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | code >> 18));
        out.push_back(char(0x80 | (code >> 12 & 0x3F)));
        out.push_back(char(0x80 | (code >> 6 & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// The character a reference's name ("amp", "#39", "#x41") stands for; false when it is none.
bool ReadReference(std::string_view name, std::string& out) {
    // These names match in lower case only, and "nbsp" gives an ordinary space.
    static constexpr std::pair<std::string_view, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
    for (const auto& [word, c] : named)
        if (name == word) {
            out.push_back(c);
            return true;
        }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Seven digits, even hexadecimal ones (0xFFFFFFF), fit in 32 bits, so the sum below cannot
    // overflow.
    if (digits.empty() || digits.size() > 7) return false;
    uint32_t code = 0;
    for (char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f')
            value = Lower(c) - 'a' + 10;
        if (value < 0) return false;
        code = code * (hex ? 16 : 10) + uint32_t(value);
    }
    AppendUtf8(out, code);
    return true;
}

// The value of attribute name in a tag's text ("a href='Line#7' title='...'"), as written.
std::string_view Attribute(std::string_view tag, std::string_view name) {
    // Goes from one "=" to the next, reading the name backwards and the value forwards. The search
    // resumes after the value's end, so in "a href='x?b=1' title='t'" the "=" within the address
    // is not taken for an attribute.
    for (size_t at = tag.find('='); at != npos; at = tag.find('=', at + 1)) {
        size_t end = at;
        while (end > 0 && IsSpace(tag[end - 1]))
            --end;
        size_t start = end;
        while (start > 0 && !IsSpace(tag[start - 1]))
            --start;
        size_t value = at + 1;
        while (value < tag.size() && IsSpace(tag[value]))
            ++value;
        if (value >= tag.size()) return {};
        const char quote = tag[value];
        size_t close;
        if (quote == '\'' || quote == '"') {
            close = tag.find(quote, ++value);
        } else {
            close = value;
            while (close < tag.size() && !IsSpace(tag[close]))
                ++close;
        }
        if (close == npos) close = tag.size();
        if (SameLetters(tag.substr(start, end - start), name)) return tag.substr(value, close - value);
        at = close;
    }
    return {};
}

}  // namespace

std::string ErrorRowHtml::WithoutReferences(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    for (size_t at = 0; at < html.size();) {
        const size_t amp = html.find('&', at);
        out.append(html.substr(at, amp - at));
        if (amp == npos) break;
        const size_t semicolon = html.find(';', amp);
        // A reference's name has at most nine characters. Anything else keeps its "&" and reading
        // goes on right after it, so "a & b;" comes out unchanged. Decoded text is not read again:
        // "&amp;lt;" gives "&lt;".
        if (semicolon == npos || semicolon - amp > 10 ||
            !ReadReference(html.substr(amp + 1, semicolon - amp - 1), out)) {
            out.push_back('&');
            at = amp + 1;
            continue;
        }
        at = semicolon + 1;
    }
    return out;
}

ErrorRowHtml ErrorRowHtml::Parse(std::string_view line) {
    ErrorRowHtml row;
    std::string text;
    bool linked = false;
    for (size_t at = 0; at < line.size();) {
        const size_t open = line.find('<', at);
        text.append(line.substr(at, open - at));
        if (open == npos) break;
        const size_t close = line.find('>', open);
        if (close == npos) break;  // a tag cut off: the rest is no text
        const std::string_view tag = line.substr(open + 1, close - open - 1);
        // The blank after the "a" keeps out tags such as "abbr". The address is kept as written,
        // while the title has its references decoded.
        if (!linked && tag.size() > 2 && Lower(tag[0]) == 'a' && IsSpace(tag[1])) {
            linked = true;
            row.href = Attribute(tag, "href");
            row.title = WithoutReferences(Attribute(tag, "title"));
        }
        at = close + 1;
    }
    // Blanks run together as HTML shows them: PHP writes two after "PHP Warning:".
    std::string shown;
    shown.reserve(text.size());
    // A blank is kept only after a character that is not one, which also drops those at the start:
    // " a \t b " becomes "a b " here, and the next line removes the last blank.
    for (char c : text)
        if (!IsSpace(c) || (!shown.empty() && shown.back() != ' ')) shown.push_back(IsSpace(c) ? ' ' : c);
    if (!shown.empty() && shown.back() == ' ') shown.pop_back();
    // Decoding comes last, so "&lt;b&gt;" shows as "<b>" instead of being dropped as a tag, and
    // spaces from "&nbsp;" are not merged.
    row.text = WithoutReferences(shown);
    return row;
}

// Blank lines and lines holding just a body tag, in either letter case, are no rows. Blanks are
// trimmed at the end only, and a tag followed by text still counts as a row.
bool ErrorRowHtml::IsRow(std::string_view line) {
    while (!line.empty() && IsSpace(line.back()))
        line.remove_suffix(1);
    return !line.empty() && !SameLetters(line, "<BODY>") && !SameLetters(line, "</BODY>");
}
