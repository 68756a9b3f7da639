// Completion in the editor, typed with keys as the user types: which words get a list, what Enter, Tab
// and Escape do to it, and when a call tip comes and goes. The words come from a small table.
#include "components/editor/InkwellCompletion.h"
#include "components/editor/CallTipParameter.h"
#include "components/editor/CompletionSource.h"
#include "components/editor/Inkwell.h"
#include "components/model/EditDocument.h"
#include "components/text/AsciiCase.h"
#include "support/ScriptedPlatform.h"

#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using Sci = QsciScintillaBase;

class WordTable : public CompletionSource {
public:
    // Declarations hold blanks and "?", which the list must show as they are.
    std::vector<CompletionWord> words = {
        {"str_pad", "str_pad( string $string, int $length, ?string $pad = \" \" ): string"},
        {"strlen", "strlen(string $string): int"},
        {"strpos", "strpos(string $haystack, string $needle): int|false"},
        {"trim", "trim(string $string): string"},
    };
    size_t most = SIZE_MAX;  // how many words one answer holds at the most
    std::vector<CompletionWord> WordsStarting(std::string_view prefix) override {
        std::vector<CompletionWord> found;
        for (const CompletionWord& w : words)
            if (found.size() < most && w.word.size() >= prefix.size() &&
                SameIgnoringCase(w.word.substr(0, prefix.size()), prefix))
                found.push_back(w);
        return found;
    }
    std::string TipFor(std::string_view word) override {
        for (const CompletionWord& w : words)
            if (SameIgnoringCase(w.word, word)) return w.shown;
        return {};
    }
};

class InkwellCompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ink.resize(800, 600);
        ink.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ink));
        ink.Completion().SetSource(table);
        QObject::connect(&ink, &Inkwell::TextChanged,
                         [this] { ink.CurrentView()->SyncText(shown->Content()); });
    }

    // A new document of the kind, shown with the caret at its end.
    void Show(const std::string& kind, const std::string& text = "") {
        auto document = std::make_shared<EditDocument>(nullptr, kind, 0, nullptr);
        document->Content().SetText(text);
        document->View()->Bind(&document->Content());
        documents.push_back(document);
        shown = document.get();
        ink.AttachView(document->Content(), *document->View());
        ink.SetDocument(document);
        ink.Editor()->SendScintilla(Sci::SCI_DOCUMENTEND);
        ink.Editor()->setFocus();
    }
    void Type(const char* text) { QTest::keyClicks(ink.Editor(), text); }
    // The editor follows the caret once the key's event is handled, as it paints.
    void Key(Qt::Key key) {
        QTest::keyClick(ink.Editor(), key);
        QCoreApplication::processEvents();
    }
    std::string Text() const { return ink.Editor()->text().toStdString(); }
    std::string Highlighted() const {
        char text[512] = {};
        ink.Editor()->SendScintilla(Sci::SCI_AUTOCGETCURRENTTEXT, 0UL, text);
        return text;
    }
    // The list's entries in their order, as the user sees them going down it with the arrow key.
    std::vector<std::string> Listed() {
        std::vector<std::string> entries{Highlighted()};
        for (long at = 0;; ++at) {
            Key(Qt::Key_Down);
            if (ink.Editor()->SendScintilla(Sci::SCI_AUTOCGETCURRENT) == at) break;
            entries.push_back(Highlighted());
        }
        return entries;
    }
    // The names alone of those entries.
    std::vector<std::string> ListedNames() {
        std::vector<std::string> names;
        for (const std::string& entry : Listed())
            names.push_back(entry.substr(0, entry.find('(')));
        return names;
    }
    bool ListShown() const { return ink.Completion().ListShown(); }
    bool TipShown() const { return ink.Completion().TipShown(); }

    ScriptedPlatform platform;
    Inkwell ink{platform};
    std::shared_ptr<WordTable> table = std::make_shared<WordTable>();
    std::vector<std::shared_ptr<EditDocument>> documents;
    EditDocument* shown = nullptr;
};

}  // namespace

TEST_F(InkwellCompletionTest, AListComesAfterThreeCharactersOfANameInPhpTabsOnly) {
    const struct {
        const char* kind;
        const char* typed;
        const char* highlighted;  // nullptr: no list
    } cases[] = {
        {"php", "<?php st", nullptr},
        {"php", "<?php str", "strlen(string $string): int"},  // "_" sorts after the letters
        {"php", "<?php str_", "str_pad( string $string, int $length, ?string $pad = \" \" ): string"},
        {".PHP", "echo STRL", "strlen(string $string): int"},
        {"inc", "x(strp", "strpos(string $haystack, string $needle): int|false"},
        {"html", "<p>str", nullptr},
        {"txt", "str", nullptr},
        {"css", "str", nullptr},
        {"php", "$str", nullptr},
        {"php", "$o->str", nullptr},
        {"php", "A::str", nullptr},
        {"php", "function str", nullptr},
        {"php", "zzz", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.typed);
        Show(c.kind);
        Type(c.typed);
        ASSERT_EQ(ListShown(), c.highlighted != nullptr);
        if (c.highlighted) {
            EXPECT_EQ(Highlighted(), c.highlighted);
        }
        EXPECT_EQ(Text(), c.typed);  // showing the list changes nothing
    }

    // Typing inside a word offers nothing; another tab's text takes the list away.
    Show("php", "x = strX");
    ink.Editor()->SendScintilla(Sci::SCI_GOTOPOS, 7);
    Type("l");
    EXPECT_FALSE(ListShown());
    Show("php");
    Type("tri");
    ASSERT_TRUE(ListShown());
    Show("php", "other");
    EXPECT_FALSE(ListShown());

    // A source that gives only the first words: the list asks again once typing has narrowed it to none.
    table->most = 1;
    Show("php");
    Type("str");
    EXPECT_EQ(Highlighted(), "str_pad( string $string, int $length, ?string $pad = \" \" ): string");
    Type("p");
    QCoreApplication::processEvents();
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(Highlighted(), "strpos(string $haystack, string $needle): int|false");
}

TEST_F(InkwellCompletionTest, EnterOrTabPutsInTheNameAloneAndEscapeKeepsWhatWasTyped) {
    const struct {
        const char* typed;
        Qt::Key key;
        const char* text;
    } cases[] = {
        {"$n = strl", Qt::Key_Return, "$n = strlen"},
        {"$n = strl", Qt::Key_Tab, "$n = strlen"},
        {"$n = STRL", Qt::Key_Return, "$n = strlen"},
        {"$n = str", Qt::Key_Return, "$n = strlen"},  // the first of the list
        {"$n = str_", Qt::Key_Tab, "$n = str_pad"},
        {"$n = strl", Qt::Key_Escape, "$n = strl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " then key " + std::to_string(c.key));
        Show("php");
        Type(c.typed);
        ASSERT_TRUE(ListShown());
        Key(c.key);
        EXPECT_FALSE(ListShown());
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(ink.Editor()->SendScintilla(Sci::SCI_GETCURRENTPOS), static_cast<long>(Text().size()));
        QCoreApplication::processEvents();
        EXPECT_EQ(shown->Content().Text(), c.text);  // the document has what the editor shows
    }

    // A list closed with Escape stays closed for the rest of that word; the next word gets its own.
    Type("e");
    EXPECT_FALSE(ListShown());
    Type("n + tri");
    EXPECT_TRUE(ListShown());
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), "$n = strlen + trim");
}

TEST_F(InkwellCompletionTest, ACallTipShowsAfterAKnownNameUntilTheCallIsLeft) {
    const struct {
        const char* what;
        const char* typed;
        std::vector<Qt::Key> keys;
        bool shown;
    } cases[] = {
        {"typed (", "$n = strlen(", {}, true},
        {"a list closed by (", "$n = strlen($s, trim(", {}, true},
        {"arguments typed", "$n = strlen($s . 'x'", {}, true},
        {"left within the brackets", "$n = strlen($s", {Qt::Key_Left, Qt::Key_Left}, true},
        {"closing )", "$n = strlen($s)", {}, false},
        {"Escape", "$n = strlen($s", {Qt::Key_Escape}, false},
        {"left out of the brackets", "$n = strlen(", {Qt::Key_Left}, false},
        {"another line", "$n = strlen(", {Qt::Key_Return}, false},
        {"an unknown name", "$n = zzz(", {}, false},
        {"a variable", "$n = $strlen(", {}, false},
        {"a method", "$n = $o->strlen(", {}, false},
        {"a blank before (", "$n = strlen (", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show("php");
        Type(c.typed);
        for (Qt::Key key : c.keys)
            Key(key);
        EXPECT_EQ(TipShown(), c.shown);
    }

    Show("php");
    Type("$n = trim(strlen(");
    EXPECT_EQ(ink.Completion().TipText(), "strlen(string $string): int");
    Type("$s)");
    EXPECT_FALSE(TipShown());
    Show("txt");
    Type("strlen(");
    EXPECT_FALSE(TipShown());
}

// The list holds only the names that start with what is typed, letter case aside, however it was typed
// or deleted up to there: the name typed whole first, then the shorter, then in alphabetical order.
TEST_F(InkwellCompletionTest, TheListHoldsOnlyTheNamesThatStartWithWhatIsTypedTheBestFirst) {
    for (const char* name : {"strtoupper", "strtotime", "str_pad_both", "STRLENGTH"})
        table->words.push_back({name, std::string(name) + "(string $string): string"});
    using Names = std::vector<std::string>;
    const struct {
        const char* typed;
        int erased;  // characters deleted with Backspace afterwards
        Names listed;
    } cases[] = {
        {"str_pa", 0, Names{"str_pad", "str_pad_both"}},
        {"str_pad", 0, Names{"str_pad", "str_pad_both"}},
        {"STRTO", 0, Names{"strtotime", "strtoupper"}},
        {"strlen", 0, Names{"strlen", "STRLENGTH"}},
        {"strto", 2,
         Names{"strlen", "strpos", "str_pad", "STRLENGTH", "strtotime", "strtoupper", "str_pad_both"}},
        {"str_pa", 2, Names{"str_pad", "str_pad_both"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " less " + std::to_string(c.erased));
        Show("php");
        // Typed a key at a time, the list shown from the third character on.
        for (const char* key = c.typed; *key; ++key) {
            Type(std::string(1, *key).c_str());
            QCoreApplication::processEvents();
        }
        for (int n = 0; n < c.erased; ++n)
            Key(Qt::Key_Backspace);
        QCoreApplication::processEvents();
        ASSERT_TRUE(ListShown());
        EXPECT_EQ(ListedNames(), c.listed);
    }
}

TEST(CallTipParameter, TheArgumentTheCaretIsIn) {
    const struct {
        const char* typed;
        int argument;
    } cases[] = {
        {"", 0},
        {"$a", 0},
        {"$a, ", 1},
        {"$a, max(1, 2), ", 2},
        {"$a, [1, 2], {3, 4}", 2},
        {"'x, y', \"a, \\\" b\", ", 2},
        {"'it\\'s, still one'", 0},
        {"$a, f(", 1},
        {"$a)", -1},
        {"$a, f(1))", -1},
        {"$a,\n", -1},
        {"'a\nb', ", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallTipParameter::ArgumentAt(c.typed), c.argument) << c.typed;
}

TEST(CallTipParameter, WhereTheParameterIsInTheTip) {
    const std::string padTip =
        "str_pad( string $string, int $length, ?string $pad = \", \" ): string\nsecond";
    const std::string oldTip = "string implode(string $glue [, array $pieces ])";
    const std::string rest = "printf(string $format, mixed ...$values): int";
    const struct {
        const std::string& tip;
        int argument;
        const char* marked;
    } cases[] = {
        {padTip, 0, "string $string"},        {padTip, 1, "int $length"},
        {padTip, 2, "?string $pad = \", \""}, {padTip, 3, ""},
        {oldTip, 1, "array $pieces"},         {rest, 4, "mixed ...$values"},
    };
    for (const auto& c : cases) {
        const auto [from, to] = CallTipParameter::ParameterSpan(c.tip, c.argument);
        EXPECT_EQ(c.tip.substr(from, to - from), c.marked) << c.tip << " " << c.argument;
    }
    EXPECT_EQ(CallTipParameter::ParameterSpan("pi(): float", 0), std::make_pair(size_t{0}, size_t{0}));
}

// The tip marks the parameter of the argument the caret is in, as typing goes on and as the caret moves.
TEST_F(InkwellCompletionTest, TheCallTipMarksTheParameterTheCaretIsIn) {
    Show("php");
    Type("$s = str_pad(");
    QCoreApplication::processEvents();
    EXPECT_EQ(ink.Completion().TipMarked(), "string $string");
    const struct {
        const char* typed;
        const char* marked;
    } steps[] = {
        {"$a", "string $string"},
        {", max(1, 2)", "int $length"},
        {", 'a, b'", "?string $pad = \" \""},
        {", 9", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        Type(step.typed);
        QCoreApplication::processEvents();
        ASSERT_TRUE(TipShown());
        EXPECT_EQ(ink.Completion().TipMarked(), step.marked);
    }
    // Back into the second argument: "max(1, 2)" ends 15 characters before the caret.
    for (int n = 0; n < 15; ++n)
        Key(Qt::Key_Left);
    ASSERT_TRUE(TipShown());
    EXPECT_EQ(ink.Completion().TipMarked(), "int $length");
}

TEST_F(InkwellCompletionTest, TheWordAtTheCaret) {
    const struct {
        const char* text;
        long caret;
        const char* word;
    } cases[] = {
        {"x = str_replace($a);", 4, "str_replace"},   // at its start
        {"x = str_replace($a);", 9, "str_replace"},   // inside
        {"x = str_replace($a);", 15, "str_replace"},  // just after
        {"x = str_replace($a);", 3, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caret);
        Show("txt", c.text);
        ink.Editor()->SendScintilla(Sci::SCI_GOTOPOS, c.caret);
        EXPECT_EQ(ink.Completion().WordAtCaret(), c.word);
    }
}
