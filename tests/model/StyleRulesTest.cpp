/*
 * Checks how style rules, keyed by a kind, a token or both, combine into one set of properties.
 * The tests share one small rule set whose layers overlap. Looking up a kind and token merges the
 * matching layers, property by property, while finding a single rule returns that rule alone or
 * null.
 */
#include "components/model/StyleRules.h"

#include <gtest/gtest.h>

namespace {
// Each layer sets the colour, so the winner shows, and one property of its own, so merging shows.
StyleRules Layered() {
    StyleRules r;
    // Only this layer sets the caret colour and font, so their presence in a result proves that
    // the base layer was merged.
    r.rules["editor"] = {.color = 1, .background = 10, .fontFamily = "Mono", .fontSize = 10, .caretColor = 7};
    r.rules["*.keyword"] = {.color = 2, .bold = true};
    r.rules["php"] = {.color = 3, .background = 30};
    // An italic of false is a value, not a gap: the expected results must carry it.
    r.rules["php.keyword"] = {.color = 4, .italic = false};
    return r;
}

TEST(StyleRules, ForLayersEditorThenAnyKindTokenThenKindThenKindToken) {
    struct Case {
        const char* kind;
        const char* token;
        StyleProperties expected;
    };
    // For php and keyword the colour goes 1, 2, 3, 4 and the background 10, then 30. Html has no
    // rule of its own, so its keyword stops at colour 2 and its comment at 1.
    const Case cases[] = {
        {"php",
         "keyword",
         {.color = 4,
          .background = 30,
          .fontFamily = "Mono",
          .fontSize = 10,
          .bold = true,
          .italic = false,
          .caretColor = 7}},
        {"PHP",
         "Keyword",
         {.color = 4,
          .background = 30,
          .fontFamily = "Mono",
          .fontSize = 10,
          .bold = true,
          .italic = false,
          .caretColor = 7}},
        {"php",
         "comment",
         {.color = 3, .background = 30, .fontFamily = "Mono", .fontSize = 10, .caretColor = 7}},
        {"html",
         "keyword",
         {.color = 2, .background = 10, .fontFamily = "Mono", .fontSize = 10, .bold = true, .caretColor = 7}},
        {"html",
         "comment",
         {.color = 1, .background = 10, .fontFamily = "Mono", .fontSize = 10, .caretColor = 7}},
        {"php", "", {.color = 3, .background = 30, .fontFamily = "Mono", .fontSize = 10, .caretColor = 7}},
    };
    const StyleRules rules = Layered();
    for (const Case& c : cases)
        EXPECT_EQ(rules.For(c.kind, c.token), c.expected) << c.kind << "." << c.token;
}

TEST(StyleRules, ForWithoutAnyRulesLeavesEverythingUnset) {
    EXPECT_EQ(StyleRules().For("php", "keyword"), StyleProperties());
}

// Bold false on top beats true below, while italic, unset on top, stays true.
TEST(StyleRules, OverKeepsBaseWhereUnsetAndFalseCountsAsSet) {
    const StyleProperties base{
        .color = 1, .fontFamily = "A", .bold = true, .italic = true, .lineNumberColor = 5};
    const StyleProperties top{.background = 2, .bold = false, .lineNumberBackground = 6};
    EXPECT_EQ(top.Over(base), (StyleProperties{.color = 1,
                                               .background = 2,
                                               .fontFamily = "A",
                                               .bold = false,
                                               .italic = true,
                                               .lineNumberColor = 5,
                                               .lineNumberBackground = 6}));
}

TEST(StyleRules, FindFoldsCase) {
    const StyleRules rules = Layered();
    // Stops the test on null, since the next line dereferences the result.
    ASSERT_NE(rules.Find("PHP.KEYWORD"), nullptr);
    EXPECT_EQ(rules.Find("PHP.KEYWORD")->color, 4);
    // A miss gives null and does not fall back to the editor rule.
    EXPECT_EQ(rules.Find("css"), nullptr);
}
}  // namespace
