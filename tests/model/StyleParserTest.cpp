#include "components/model/StyleParser.h"

#include "components/text/TextBlock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

using namespace std::string_literals;

namespace {
struct GoodCase {
    const char* name;
    const char* css;
    const char* selector;
    StyleProperties expected;
};

// Each css must parse without a problem and give the selector exactly the expected properties.
const GoodCase kGoodCases[] = {
    {"ShortHex", "php { color: #a1F }", "php", {.color = RGB(0xaa, 0x11, 0xff)}},
    {"LongHex", "php { color: #0A1b2C }", "php", {.color = RGB(0x0a, 0x1b, 0x2c)}},
    {"RgbFunction", "php { color: RGB( 1, 2 ,255 ) }", "php", {.color = RGB(1, 2, 255)}},
    {"NamedColorAnyCase",
     "php { color: Navy; background: fuchsia }",
     "php",
     {.color = RGB(0, 0, 128), .background = RGB(255, 0, 255)}},
    {"BackgroundColorAlias", "php { background-color: #fff }", "php", {.background = RGB(255, 255, 255)}},
    {"QuotedFamilyFirstOfList",
     "php { font-family: \"DejaVu Sans Mono\", 'Liberation Mono', monospace }",
     "php",
     {.fontFamily = "DejaVu Sans Mono"}},
    {"SingleQuotedFamilyWithComma", "php { font-family: 'Odd, Name' }", "php", {.fontFamily = "Odd, Name"}},
    {"BareFamilySpacesCollapsed",
     "php { font-family:  Liberation   Mono , monospace }",
     "php",
     {.fontFamily = "Liberation Mono"}},
    {"SizeInPoints", "php { font-size: 11pt }", "php", {.fontSize = 11}},
    {"SizeWithoutUnit", "php { font-size: 9 }", "php", {.fontSize = 9}},
    {"SizeRounded", "php { font-size: 10.5PT }", "php", {.fontSize = 11}},
    {"WeightAndStyleWords",
     "php { font-weight: bold; font-style: italic }",
     "php",
     {.bold = true, .italic = true}},
    {"NormalIsSetNotUnset",
     "php { font-weight: normal; font-style: normal }",
     "php",
     {.bold = false, .italic = false}},
    {"WeightFromSixHundred", "php { font-weight: 600 }", "php", {.bold = true}},
    {"WeightBelowSixHundred", "php { font-weight: 599 }", "php", {.bold = false}},
    {"EditorOnlyProperties",
     "editor { caret-color: red; selection-background: #010203; current-line-background: rgb(4,5,6);"
     " line-number-color: gray; line-number-background: silver }",
     "editor",
     {.caretColor = RGB(255, 0, 0),
      .selectionBackground = RGB(1, 2, 3),
      .currentLineBackground = RGB(4, 5, 6),
      .lineNumberColor = RGB(128, 128, 128),
      .lineNumberBackground = RGB(192, 192, 192)}},
    {"SelectorAndPropertyCaseFolded", "PHP.KeyWord { COLOR: Red }", "php.keyword", {.color = RGB(255, 0, 0)}},
    {"AnyKindToken", "*.comment { color: teal }", "*.comment", {.color = RGB(0, 128, 128)}},
    {"TabButtonColour", "css.tab { background: #e0f0e3 }", "css.tab", {.background = RGB(0xe0, 0xf0, 0xe3)}},
    {"SecondOfSelectorList", "tabs,\n errors { color: olive }", "errors", {.color = RGB(128, 128, 0)}},
    {"CommentsEverywhere",
     "/* a */ js /* b */ { /* c */ color: /* d */ lime; /* e */ } /* f */",
     "js",
     {.color = RGB(0, 255, 0)}},
    {"CommentMarkerInsideString",
     "php { font-family: \"a/*b\"; color: red }",
     "php",
     {.color = RGB(255, 0, 0), .fontFamily = "a/*b"}},
    {"SemicolonInsideString",
     "php { font-family: 'a;b'; color: red }",
     "php",
     {.color = RGB(255, 0, 0), .fontFamily = "a;b"}},
    {"BracesInsideString",
     "php { font-family: \"{x}\"; color: red }",
     "php",
     {.color = RGB(255, 0, 0), .fontFamily = "{x}"}},
    {"EmptyDeclarationsAndNoFinalSemicolon",
     "php { ; color: red;; font-size: 8 }",
     "php",
     {.color = RGB(255, 0, 0), .fontSize = 8}},
    {"SameSelectorAgainMergesLaterWins",
     "php { color: red; font-size: 9 }\nphp { color: blue }",
     "php",
     {.color = RGB(0, 0, 255), .fontSize = 9}},
    {"ByteOrderMarkIgnored", "\xEF\xBB\xBFhtml { color: red }", "html", {.color = RGB(255, 0, 0)}},
    {"EmptyRuleStillKnown", "asp { }", "asp", {}},
};

class GoodStyle : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodStyle, GivesExactlyThoseProperties) {
    const GoodCase& c = GetParam();
    std::vector<std::string> problems{"left over from before"};
    const StyleRules rules = StyleParser::ParseText(c.css, &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    const StyleProperties* found = rules.Find(c.selector);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(StyleParser, GoodStyle, testing::ValuesIn(kGoodCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    const char* css;
    std::vector<std::string> kept;     // rules that still apply
    std::vector<std::string> skipped;  // rules that must not
    std::vector<int> problemLines;     // one problem per entry, on that line
};

// Around every broken rule sit good ones, which must survive it.
const BadCase kBadCases[] = {
    {"UnknownProperty",
     "php { color: red }\ncss { colour: blue }\njs { color: lime }",
     {"php", "js"},
     {"css"},
     {2}},
    {"OneBadDeclarationSkipsItsRule",
     "php { color: red }\ncss { color: blue;\n font-size: 12px }\njs { color: red }",
     {"php", "js"},
     {"css"},
     {3}},
    {"ShortHex", "php {}\ncss { color: #12 }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"HexWithNonHexDigit", "php {}\ncss { color: #12345g }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"ChannelAbove255", "php {}\ncss { color: rgb(256, 0, 0) }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"TwoChannels", "php {}\ncss { color: rgb(1, 2) }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"ColourNameOutsideTheBasic16", "php {}\ncss { color: orange }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"EmptyValue", "php {}\ncss { color: }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"ZeroFontSize", "php {}\ncss { font-size: 0 }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"WeightWord", "php {}\ncss { font-weight: heavy }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"StyleWord", "php {}\ncss { font-style: slanted }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"UnclosedQuoteInFamily", "php {}\ncss { font-family: \"Mono }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"DeclarationWithoutColon", "php {}\ncss { color red }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"EditorPropertyElsewhere", "php {}\ncss { caret-color: red }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"EditorPropertyInMixedList",
     "php {}\neditor, css { caret-color: red }\njs {}",
     {"php", "js"},
     {"editor", "css"},
     {2}},
    {"UnknownKind", "php {}\nvb { color: red }\njs {}", {"php", "js"}, {"vb"}, {2}},
    {"UnknownToken", "php {}\ncss.keywords { color: red }\njs {}", {"php", "js"}, {"css.keywords"}, {2}},
    {"TokenOfEditor", "php {}\neditor.comment { color: red }\njs {}", {"php", "js"}, {"editor.comment"}, {2}},
    {"DescendantSelector", "php {}\ncss keyword { color: red }\njs {}", {"php", "js"}, {}, {2}},
    {"OneBadSelectorSkipsTheList", "php {}\ncss, bogus { color: red }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"EmptySelectorInList", "php {}\ncss, { color: red }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"MissingOpenBrace", "php {}\ncss color: red; }\njs {}", {"php", "js"}, {"css"}, {2}},
    {"StrayCloseBrace", "php {}\n}\njs {}", {"php", "js"}, {}, {2}},
    {"MissingCloseBraceAfterSemicolon",
     "php {}\ncss { color: red;\njs { color: blue }",
     {"php", "js"},
     {"css"},
     {2}},
    {"MissingCloseBraceWithoutSemicolon",
     "php {}\ncss { color: red\njs { color: blue }",
     {"php", "js"},
     {"css"},
     {2}},
    {"MissingCloseBraceSameLine", "php {} css { color: red; js { color: blue }", {"php", "js"}, {"css"}, {1}},
    {"MissingCloseBraceAtEnd", "php {}\njs {}\ncss { color: red;", {"php", "js"}, {"css"}, {3}},
    {"SelectorAtEndWithoutBlock", "php {}\njs {}\ncss", {"php", "js"}, {"css"}, {3}},
    {"UnterminatedComment", "php {}\njs {}\n/* css { color: red }", {"php", "js"}, {"css"}, {3}},
    {"CrLfAndCrLineBreaksCounted", "php {}\r\njs {}\rcss { colour: red }", {"php", "js"}, {"css"}, {3}},
    {"EveryBrokenRuleNoted",
     "css { colour: red }\nphp {}\nhtml { color: nope }\njs {}",
     {"php", "js"},
     {"css", "html"},
     {1, 3}},
};

class BadStyle : public testing::TestWithParam<BadCase> {};

TEST_P(BadStyle, SkipsTheBrokenRuleAndKeepsTheRest) {
    const BadCase& c = GetParam();
    std::vector<std::string> problems;
    const StyleRules rules = StyleParser::ParseText(c.css, &problems);
    for (const std::string& s : c.kept)
        EXPECT_NE(rules.Find(s), nullptr) << s;
    for (const std::string& s : c.skipped)
        EXPECT_EQ(rules.Find(s), nullptr) << s;
    ASSERT_EQ(problems.size(), c.problemLines.size()) << (problems.empty() ? "" : problems.front());
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_TRUE(problems[i].starts_with("line " + std::to_string(c.problemLines[i]) + ": "))
            << problems[i];
}

INSTANTIATE_TEST_SUITE_P(StyleParser, BadStyle, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StyleParser, GoodRulesAfterABrokenOneKeepTheirValues) {
    const StyleRules rules = StyleParser::ParseText("css { color: red\nphp { color: blue; font-size: 12 }");
    const StyleProperties* php = rules.Find("php");
    ASSERT_NE(php, nullptr);
    EXPECT_EQ(*php, (StyleProperties{.color = RGB(0, 0, 255), .fontSize = 12}));
}

// Every document holds the parser's rules: a new parse must reach them without handing out new ones.
TEST(StyleParser, ParseRefillsTheRulesEveryHolderShares) {
    StyleParser parser;
    const std::shared_ptr<StyleRules> held = parser.Rules();
    TextBlock block;
    block.SetText("php { color: red }\ncss { colour: red }\n");
    parser.Parse(block);
    ASSERT_NE(held->Find("php"), nullptr);
    EXPECT_EQ(held->Find("php")->color, RGB(255, 0, 0));
    EXPECT_EQ(parser.Problems().size(), 1u);

    block.SetText("js { color: blue }");
    parser.Parse(block);
    EXPECT_EQ(parser.Rules(), held);
    EXPECT_EQ(held->Find("php"), nullptr);
    ASSERT_NE(held->Find("js"), nullptr);
    EXPECT_TRUE(parser.Problems().empty());
}

std::string ReadShippedStyles() {
    std::ifstream in(PENWICK_SOURCE_DIR "/data/AppStyles.css", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StyleParser, ShippedStyleFileHasNoProblemsAndCoversEveryPart) {
    const std::string css = ReadShippedStyles();
    ASSERT_FALSE(css.empty());
    std::vector<std::string> problems;
    const StyleRules rules = StyleParser::ParseText(css, &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();

    const StyleProperties* editor = rules.Find("editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->fontFamily.empty());
    EXPECT_GT(editor->fontSize, 0);
    EXPECT_NE(editor->color, -1);
    EXPECT_NE(editor->background, -1);
    EXPECT_NE(editor->caretColor, -1);
    EXPECT_NE(editor->selectionBackground, -1);
    EXPECT_NE(rules.Find("tabs"), nullptr);
    EXPECT_NE(rules.Find("errors"), nullptr);
    for (const char* kind : {"php", "html", "css", "js", "asp", "txt"}) {
        EXPECT_NE(rules.For(kind, "tab").background, -1) << kind;
        // Comments, keywords and strings must each stand out from plain text.
        const int32_t plain = rules.For(kind, "default").color;
        for (const char* token : {"comment", "keyword", "string"})
            EXPECT_NE(rules.For(kind, token).color, plain);
    }
}

// The parser reads whatever a user saves: every cut of a real file and random bytes must end with
// a result, never a throw or a hang, and the messages stay few.
TEST(StyleParser, SurvivesTruncatedAndRandomInput) {
    const std::string css = ReadShippedStyles();
    std::vector<std::string> problems;
    for (size_t cut = 0; cut <= css.size(); ++cut)
        StyleParser::ParseText(std::string_view(css).substr(0, cut));

    std::mt19937 random(1234);
    const std::string alphabet = "{};:,.*/\"'#()\n\r \t\0php color red rgb font-size 12pt \xC3\xA9\xFF"s;
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 200, ' ');
        for (char& ch : text)
            ch = round % 2 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        EXPECT_NO_THROW(StyleParser::ParseText(text, &problems));
    }
    StyleParser::ParseText(std::string(100000, '{'), &problems);
    EXPECT_LE(problems.size(), 101u);
}
}  // namespace
