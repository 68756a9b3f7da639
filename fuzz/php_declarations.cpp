// A page of the PHP manual, or whatever the manual's address answered instead. Every declaration taken
// must be one line the index can use. The reader parses a page only as far as its declarations reach;
// what it takes must be what the whole page holds, read by the plain rule: every element of the
// declarations' class, in page order, up to the first without ")".
//
// The shortened read finds the declarations' class by its plain text. A page that wrote the class name
// with character references ("&#109;ethodsynopsis") is read in full by the plain rule only, so for such
// pages the lines are checked but not compared.
#include "FuzzExpect.h"
#include "components/php/PhpDeclarationReader.h"
#include "components/text/TextBlock.h"
#include "components/web/HtmlDocument.h"
#include "components/web/HtmlElementList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ByThePlainRule(const std::string& html) {
    HtmlDocument page;
    page.LoadHtml(html);
    HtmlElementList found;
    page.Root().FindByAttribute("class", "methodsynopsis dc-description", found);
    std::vector<std::string> lines;
    for (const HtmlElement& element : found) {
        TextBlock text;
        element.GetText(text);
        std::string line = PhpDeclarationReader::DeclarationLine(text.Text());
        if (line.find(')') == std::string::npos) break;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    static PhpDeclarationReader reader;  // kept from page to page, as a run keeps it
    const std::vector<std::string> lines = reader.Read(html);
    for (const std::string& line : lines) {
        Expect(line.find(')') != std::string::npos, "a declaration without \")\"");
        Expect(line.find_first_of("\r\n\t") == std::string::npos, "a declaration holds a break or a tab");
        Expect(line.find("  ") == std::string::npos, "a declaration holds a run of blanks");
        Expect(line.front() != ' ' && line.back() != ' ', "a declaration starts or ends with a blank");
    }
    if (html.find("&#") == std::string::npos)
        Expect(lines == ByThePlainRule(html),
               "the shortened read took other declarations than the page holds");
    return 0;
}
