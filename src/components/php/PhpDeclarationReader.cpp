#include "components/php/PhpDeclarationReader.h"

#include "components/text/AsciiCase.h"
#include "components/text/TextSpan.h"

#include <algorithm>

namespace {

constexpr std::string_view kClass = "methodsynopsis dc-description";
constexpr std::string_view kClassWord = "methodsynopsis";

// Every "&quot;" as a double quote; "&quot" without its semicolon stays as it is.
std::string QuotesForEntities(const std::string& text) {
    constexpr std::string_view kQuot = "&quot;";
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(kQuot); at != std::string::npos; at = text.find(kQuot, from)) {
        out.append(text, from, at - from);
        out += '"';
        from = at + kQuot.size();
    }
    return out.append(text, from);
}

std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

size_t LastMention(std::string_view html) {
    const auto found = std::find_end(html.begin(), html.end(), kClassWord.begin(), kClassWord.end(),
                                     [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
    return found == html.end() ? std::string_view::npos : static_cast<size_t>(found - html.begin());
}

}  // namespace

// The parser's time grows with the page, and the declarations stand near its top, above the examples, the
// notes and the menus. So the page is parsed first only as far as a little past the last mention of their
// class. That part stands for the whole page when the last mention lies in the start tag of a declaration
// found, and every declaration found was closed by its end tag: then no declaration starts later, and
// nothing later can change the ones found. Otherwise the whole page is parsed.
std::vector<std::string> PhpDeclarationReader::Read(std::string html) {
    const size_t mention = LastMention(html);
    if (mention != std::string::npos && mention + kReadPastLastMention < html.size()) {
        Parse(html.substr(0, mention + kReadPastLastMention));
        if (FoundAllOfPage(mention)) return LinesOfFound();
    }
    Parse(std::move(html));
    return LinesOfFound();
}

void PhpDeclarationReader::Parse(std::string html) {
    mDocument.Reset(0);
    mDocument.LoadHtml(std::move(html));
    mElements.Clear();
    mDocument.Root().FindByAttribute("Class", kClass, mElements);
}

bool PhpDeclarationReader::FoundAllOfPage(size_t lastMention) const {
    if (mElements.Count() == 0) return false;
    const auto [first, last] = mElements.Item(mElements.Count() - 1).StartTagSpan();
    return lastMention >= first && lastMention < last &&
           std::ranges::all_of(mElements, [](const HtmlElement& e) { return e.ClosedByEndTag(); });
}

std::vector<std::string> PhpDeclarationReader::LinesOfFound() {
    std::vector<std::string> lines;
    for (const HtmlElement& element : mElements) {
        mElementText.Clear();
        element.GetText(mElementText);
        std::string line = DeclarationLine(mElementText.Text());
        if (line.find(')') == std::string::npos) break;
        lines.push_back(std::move(line));
    }
    mDocument.Reset(0);  // the page's tree goes now, not when the next page comes
    mElements.Clear();
    return lines;
}

std::string PhpDeclarationReader::DeclarationLine(const std::string& elementText) {
    TextSpan span;
    span.Load(elementText);
    span.Tidy();
    span.Squeeze();
    return TrimBlanks(QuotesForEntities(span.Text()));
}
