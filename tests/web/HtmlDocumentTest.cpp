// Pages parsed as a browser would: elements found by attribute regardless of letter case and in document
// order, attributes read by name, and an element's text with its markup removed.
#include "components/web/HtmlDocument.h"
#include "components/text/TextBlock.h"
#include "components/web/HtmlAttributeList.h"
#include "components/web/HtmlElementList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the list's order, so comparing the result with a vector checks document order as well as
// content.
std::vector<std::string> Texts(const HtmlElementList& list) {
    std::vector<std::string> texts;
    for (const HtmlElement& element : list)
        texts.push_back(element.Text());
    return texts;
}

// Searches from the root and gives the first match in document order, or a default-constructed
// element when there is none, so Item(0) is not asked of an empty list.
HtmlElement FirstWith(const HtmlDocument& document, const char* name, const char* value) {
    HtmlElementList list;
    document.Root().FindByAttribute(name, value, list);
    return list.Count() > 0 ? list.Item(0) : HtmlElement();
}

}  // namespace

TEST(HtmlDocument, FindsElementsByWholeAttributeValueRegardlessOfCaseInDocumentOrder) {
    HtmlDocument document;
    // Three near misses sit inside the paragraph: a longer class list, a longer word, and the
    // right value under another attribute name. None may be listed, yet their text still counts
    // towards the paragraph's "cxyz".
    document.LoadHtml("<div CLASS='Index' id=outer>a<div class=index>b</div></div><p class='INDEX'>c"
                      "<span class='index big'>x</span><a class=indexed>y</a><a title=index>z</a>");
    HtmlElementList list;
    ASSERT_TRUE(document.Root().FindByAttribute("Class", "Index", list));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"ab", "b", "cxyz"}));

    // Only what lies below the element itself.
    HtmlElementList below;
    // The outer div has the class too, so finding only "b" shows that a search leaves out the
    // element it starts from.
    ASSERT_TRUE(FirstWith(document, "id", "outer").FindByAttribute("class", "index", below));
    EXPECT_EQ(Texts(below), std::vector<std::string>{"b"});

    HtmlElementList none;
    EXPECT_FALSE(document.Root().FindByAttribute("class", "methodsynopsis dc-description", none));
    EXPECT_EQ(none.Count(), 0u);

    // After a reset the root can still be asked, and a search that matched before finds nothing.
    document.Reset(0);
    EXPECT_FALSE(document.Root().FindByAttribute("class", "index", none));
}

TEST(HtmlDocument, AttributesAreReadByNameRegardlessOfCase) {
    TextBlock page;
    // Mixes an upper-case name, a quoted value with entities and an unquoted value. The entities
    // must come back decoded, so &amp; reads as a plain ampersand.
    page.SetText("<a HREF=\"function.str-pad.php?a=1&amp;b=&quot;2&quot;\" class=index>str_pad</a>");
    HtmlDocument document;
    document.Load(page);
    const HtmlAttributeList attributes = FirstWith(document, "class", "index").Attributes();
    for (const char* name : {"href", "Href", "HREF"}) {
        const std::optional<HtmlAttribute> href = attributes.Item(name);
        // Stops here when the attribute is missing, since the next line dereferences the optional.
        ASSERT_TRUE(href.has_value()) << name;
        EXPECT_EQ(href->Value().Text(), "function.str-pad.php?a=1&b=\"2\"");
    }
    EXPECT_FALSE(attributes.Item("title").has_value());
}

TEST(HtmlDocument, TextHasTheMarkupRemoved) {
    // Entities are decoded once only, so "&amp;quot;" gives "&quot;" and not a quote mark. White
    // space in the source is kept as it stands, and <br> adds a line break of its own: "<br>\n"
    // therefore yields two.
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"<span><strong>abs</strong></span>(<span><span>int</span> <code>$num</code></span>)",
         "abs(int $num)"},
        {"a &amp; b &lt;c&gt; &quot;d&quot; &amp;quot; &nbsp;", "a & b <c> \"d\" &quot; \u00a0"},
        {"\n   one\t two  <!-- a comment -->three\n", "\n   one\t two  three\n"},
        {"str_pad(<br>\n  string $string,<br>int $length<BR/>)",
         "str_pad(\n\n  string $string,\nint $length\n)"},
        {"<p>unclosed <b>bold <i>both</p> after", "unclosed bold both after"},
    };
    for (const Case& c : cases) {
        HtmlDocument document;
        // The wrapping div gives FirstWith an id to find, and its own tags must not show up in the
        // text.
        document.LoadHtml(std::string("<div id=x>") + c.html + "</div>");
        TextBlock block;
        // Old content makes a GetText that appends instead of replacing fail the comparison.
        block.SetText("what the block held before");
        FirstWith(document, "id", "x").GetText(block);
        EXPECT_EQ(block.Text(), c.text) << c.html;
    }
}

TEST(HtmlDocument, ElementsKnowWhereTheyStandAndWhetherAnEndTagClosedThem) {
    // Three ways for an element to end: a has its end tag, c is a paragraph that the following div
    // closes implicitly, and b is still open when the input runs out.
    const std::string html = "<p>x</p><div id=a class=x>one</div><p id=c>three<div>four</div><div id=b>two";
    HtmlDocument document;
    document.LoadHtml(html);
    const HtmlElement a = FirstWith(document, "id", "a");
    // The span is a pair of byte offsets into the source, the second one past the '>'. Here
    // "<p>x</p>" takes 8 bytes and the tag 18, giving 8 and 26.
    const auto [first, last] = a.StartTagSpan();
    EXPECT_EQ(html.substr(first, last - first), "<div id=a class=x>");
    EXPECT_TRUE(a.ClosedByEndTag());
    EXPECT_FALSE(FirstWith(document, "id", "c").ClosedByEndTag()) << "closed by the next <div>";
    EXPECT_FALSE(FirstWith(document, "id", "b").ClosedByEndTag()) << "closed by the end of the page";
    // The root comes from no tag in the source, so its span is empty.
    EXPECT_EQ(document.Root().StartTagSpan(), (std::pair<size_t, size_t>{0, 0}));
}
