/*
 * Turns declaration lines into a table sorted by name and answers look-ups by binary search.
 * FromFile loads the text, FromText cuts it into lines, and Parse decides which lines enter the
 * table. Sorting and searching share CompareIgnoringCase, and they must go on agreeing or the
 * searches miss names. The table is not changed once FromText has sorted it.
 */
#include "components/php/PhpFunctionIndex.h"

#include "components/base/Failure.h"
#include "components/text/AsciiCase.h"
#include "components/text/TextBlock.h"

#include <algorithm>

namespace {

// PHP's names: letters, digits, "_" and every byte of a UTF-8 character beyond ASCII.
bool IsNameByte(char c) {
    // A plain char may be signed, which would make the bytes from 0x80 up negative and fail the
    // comparison.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') ||
           (u >= 'A' && u <= 'Z');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Finds the first "(" and walks back from it, over blanks and then over the name. In "final f (
// int $x ): int" the bracket is at 8, the name ends before 7 and starts at 6, so nameAt is 6.
bool PhpFunctionIndex::Parse(std::string_view line, Function& function) {
    line = Trimmed(line);
    const size_t open = line.find('(');
    if (open == std::string_view::npos || line.find(')', open) == std::string_view::npos) return false;
    size_t end = open;
    while (end > 0 && IsBlank(line[end - 1]))
        --end;
    size_t start = end;
    while (start > 0 && IsNameByte(line[start - 1]))
        --start;
    // Nothing name-like before the bracket, as in "(int $x)", or a leading digit, as in "2x()",
    // makes no function.
    if (start == end || (line[start] >= '0' && line[start] <= '9')) return false;
    // Only modifiers may stand before the name: "DateTime::format" and "Ns\f" name no plain function.
    if (start > 0 && !IsBlank(line[start - 1])) return false;
    // Written only after all checks, so a line that is refused leaves function as it was. All
    // three fields are set, which lets FromText reuse one object after moving from it.
    function.name = std::string(line.substr(start, end - start));
    function.declaration = std::string(line);
    function.nameAt = start;
    return true;
}

PhpFunctionIndex PhpFunctionIndex::FromText(std::string_view text) {
    PhpFunctionIndex index;
    Function function;
    while (!text.empty()) {
        // Without a further line break the search gives npos, and the minimum makes the rest of
        // the text the last line.
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        if (Parse(text.substr(0, end), function)) index.mFunctions.push_back(std::move(function));
        text.remove_prefix(end);
        if (text.starts_with("\r\n"))
            text.remove_prefix(2);
        else if (!text.empty())
            text.remove_prefix(1);
    }
    // Stable, so that several declarations of one name keep the order of the text.
    std::stable_sort(
        index.mFunctions.begin(), index.mFunctions.end(),
        [](const Function& a, const Function& b) { return CompareIgnoringCase(a.name, b.name) < 0; });
    return index;
}

PhpFunctionIndex PhpFunctionIndex::FromFile(const std::string& path) {
    TextBlock block;
    if (!block.LoadFromFile(path)) throw Failure("Cannot read " + path + ": " + block.LastError());
    return FromText(block.Text());
}

std::vector<const PhpFunctionIndex::Function*> PhpFunctionIndex::StartingWith(std::string_view prefix,
                                                                              size_t most) const {
    // Goes to the first name not below the prefix; the matches stand together from there. For
    // "str_p" the walk takes each "str_pad" and ends at "str_repeat".
    auto it = std::partition_point(mFunctions.begin(), mFunctions.end(), [prefix](const Function& f) {
        return CompareIgnoringCase(f.name, prefix) < 0;
    });
    std::vector<const Function*> found;
    for (; it != mFunctions.end() && found.size() < most && StartsWithIgnoringCase(it->name, prefix); ++it)
        found.push_back(&*it);
    // The pointers lead into this index's own table, so they must not outlive it.
    return found;
}

// The range excludes its end. Among abs, Chr, chr and ord, "CHR" gives 1 and 3, while the unknown
// "cos" gives 3 and 3, an empty range.
std::pair<size_t, size_t> PhpFunctionIndex::Named(std::string_view name) const {
    const auto first = std::partition_point(mFunctions.begin(), mFunctions.end(), [name](const Function& f) {
        return CompareIgnoringCase(f.name, name) < 0;
    });
    const auto last = std::partition_point(first, mFunctions.end(), [name](const Function& f) {
        return CompareIgnoringCase(f.name, name) == 0;
    });
    return {static_cast<size_t>(first - mFunctions.begin()), static_cast<size_t>(last - mFunctions.begin())};
}

std::vector<std::string> PhpFunctionIndex::DeclarationsOf(std::string_view name) const {
    const auto [first, last] = Named(name);
    std::vector<std::string> declarations;
    for (size_t i = first; i < last; ++i)
        declarations.push_back(mFunctions[i].declaration);
    return declarations;
}

bool PhpFunctionIndex::Knows(std::string_view name) const {
    const auto [first, last] = Named(name);
    return first != last;
}

// "array_key_exists" becomes "array-key-exists" in the path. The name is not looked up, so an
// unknown one gets a path too.
std::string PhpFunctionIndex::ManualPagePath(std::string_view name) {
    std::string page = AsciiLowered(name);
    std::replace(page.begin(), page.end(), '_', '-');
    return "/manual/en/function." + page + ".php";
}
