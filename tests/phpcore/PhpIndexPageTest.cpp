// The declarations of one function page. A long page is parsed only as far as a little past the last
// mention of the declarations' class when that gives what the whole page gives; these pages are long
// enough for that, and each is made so that cutting it short in the wrong place would lose or cut a
// declaration.
#include "components/php/PhpDeclarationReader.h"

#include <gtest/gtest.h>

namespace {

std::string Filler(size_t bytes) {
    std::string text;
    while (text.size() < bytes)
        text += "<p class=\"para\">An example: <code>&lt;?php echo $a; ?&gt;</code> and a "
                "<a href=\"function.echo.php\" class=\"function\">link</a>.</p>\n";
    return text;
}

std::string Declaration(const std::string& name, const std::string& parameters = "$string",
                        const std::string& open = "<div class=\"methodsynopsis dc-description\">") {
    return open + "\n <span class=\"methodname\"><strong>" + name + "</strong></span>(<span " +
           "class=\"methodparam\"><span class=\"type\">string</span> <code class=\"parameter\">" +
           parameters + "</code></span>): <span class=\"type\">string</span></div>\n";
}

std::string Page(const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><title>PHP Manual</title></head><body><div class=\"refentry\">" +
           body + "</div></body></html>\n";
}

}  // namespace

TEST(PhpIndexPage, LongPagesGiveTheDeclarationsOfTheWholePage) {
    const size_t far = 3 * PhpDeclarationReader::kReadPastLastMention;
    std::string longParameters;
    for (int i = 0; longParameters.size() < far; ++i)
        longParameters += "$p" + std::to_string(i) + ", ";
    struct Case {
        const char* what;
        std::string page;
        std::vector<std::string> lines;
    } cases[] = {
        {"at the top of a long page",
         Page(Declaration("a") + Declaration("b") + Filler(far)),
         {"a(string $string): string", "b(string $string): string"}},
        {"one far below the other",
         Page(Declaration("a") + Filler(far) + Declaration("b") + Filler(far)),
         {"a(string $string): string", "b(string $string): string"}},
        {"the last one's class in capitals",
         Page(Declaration("a") + Filler(far) +
              Declaration("z", "$string", "<DIV CLASS=\"METHODSYNOPSIS DC-DESCRIPTION\">") + Filler(far)),
         {"a(string $string): string", "z(string $string): string"}},
        {"the class named again in the text below",
         Page(Declaration("a") + Filler(far) + "<p>Styled as methodsynopsis.</p>" + Filler(far)),
         {"a(string $string): string"}},
        {"longer than the look-ahead",
         Page(Declaration("long", longParameters + "$last") + Filler(far)),
         {"long(string " + longParameters + "$last): string"}},
    };
    PhpDeclarationReader reader;
    for (const Case& c : cases) {
        // Compared whole but shown short: one of the lines runs to kilobytes.
        const std::vector<std::string> lines = reader.Read(c.page);
        EXPECT_TRUE(lines == c.lines) << c.what << ": " << lines.size() << " lines, the last "
                                      << (lines.empty() ? "" : lines.back().substr(0, 60));
    }
}
