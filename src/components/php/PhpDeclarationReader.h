#pragma once
// Takes the declarations out of one function page of the PHP manual: the text of every element of class
// "methodsynopsis dc-description", in page order, each made one line. A declaration without ")" is not
// one the index can use, and neither is anything after it on the same page. A reader keeps its parser and
// buffers from one page to the next.
#include "components/text/TextBlock.h"
#include "components/web/HtmlDocument.h"
#include "components/web/HtmlElementList.h"

#include <string>
#include <string_view>
#include <vector>

class PhpDeclarationReader {
public:
    std::vector<std::string> Read(std::string html);

    // What a declaration element's text becomes on its line: breaks and tabs as blanks, runs of blanks as
    // one, "&quot;" as a double quote, no blanks at either end.
    static std::string DeclarationLine(const std::string& elementText);

    // How far past the last mention of the declarations' class a page is parsed at first.
    static constexpr size_t kReadPastLastMention = 4 * 1024;

private:
    void Parse(std::string html);
    bool FoundAllOfPage(size_t lastMention) const;
    std::vector<std::string> LinesOfFound();

    HtmlDocument mDocument;
    HtmlElementList mElements;
    TextBlock mElementText;
};
