// The function index the editor reads from PHPDeclares.txt: names by prefix and declarations by name,
// letter case aside, and lines that declare no plain function left out.
#include "components/php/PhpFunctionIndex.h"
#include "components/base/Failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// PENWICK_SOURCE_DIR has to expand to a string literal, since the path is joined to it by literal
// concatenation.
const std::string kFixture = PENWICK_SOURCE_DIR "/tests/phpcore/PhpFunctionIndex/PHPDeclares.txt";

// Keeps the order of the functions it is given, so comparing its result checks the sorting as well
// as the membership. The tests hold the index in a local variable for as long as they use the
// pointers it handed out.
std::vector<std::string> Names(const std::vector<const PhpFunctionIndex::Function*>& functions) {
    std::vector<std::string> names;
    for (const auto* f : functions)
        names.push_back(f->name);
    return names;
}

}  // namespace

TEST(PhpFunctionIndex, PrefixLookupIgnoresCaseAndSortsByName) {
    const PhpFunctionIndex index = PhpFunctionIndex::FromFile(kFixture);
    // Eleven lines, one of them a method.
    EXPECT_EQ(index.Size(), 10u);

    // The underscore (0x5F) sorts before the small letters but after the capitals, so str_pad
    // comes ahead of strlen here; an order built on capitalised names would put it last.
    const std::vector<std::string> str = {"str_pad", "str_replace", "strlen", "strpos", "strrev"};
    EXPECT_EQ(Names(index.StartingWith("str")), str);
    EXPECT_EQ(Names(index.StartingWith("STR")), str);
    // The limit takes the first matches in name order, not just some two of the five.
    EXPECT_EQ(Names(index.StartingWith("str", 2)), (std::vector<std::string>{"str_pad", "str_replace"}));
    EXPECT_EQ(Names(index.StartingWith("strlen")), (std::vector<std::string>{"strlen"}));
    EXPECT_TRUE(index.StartingWith("strlenx").empty());
    EXPECT_TRUE(index.StartingWith("zzz").empty());
    EXPECT_EQ(index.StartingWith("").size(), index.Size());

    // A function declared twice comes twice, in the file's order, each with its own declaration.
    const auto implode = index.StartingWith("Impl");
    // Stops the test when the count is wrong, since the next lines index both elements.
    ASSERT_EQ(implode.size(), 2u);
    EXPECT_EQ(implode[0]->declaration, "implode(string $separator, array $array): string");
    EXPECT_EQ(implode[1]->declaration, "implode(array $array): string");
}

TEST(PhpFunctionIndex, DeclarationsByNameIgnoreCaseAndWantTheWholeName) {
    const PhpFunctionIndex index = PhpFunctionIndex::FromFile(kFixture);
    EXPECT_EQ(index.DeclarationsOf("STRLEN"), (std::vector<std::string>{"strlen(string $string): int"}));
    // Blanks inside a declaration stay as the file has them; only those around the line go.
    EXPECT_EQ(index.DeclarationsOf("strrev"),
              (std::vector<std::string>{"strrev ( string $string ) : string"}));
    EXPECT_EQ(index.DeclarationsOf("implode").size(), 2u);
    // The default value holds an entity without its semicolon and is followed by a comma; the text
    // is expected back undecoded and unsplit.
    EXPECT_EQ(index.DeclarationsOf("explode"),
              (std::vector<std::string>{"explode(string $separator = &quot, string $string): array"}));
    // A shorter and a longer name, the method with and without its class, and the empty name. The
    // empty string matches everything as a prefix but nothing as a whole name.
    for (const char* unknown : {"strle", "strlenx", "format", "DateTime::format", ""}) {
        EXPECT_TRUE(index.DeclarationsOf(unknown).empty()) << unknown;
        EXPECT_FALSE(index.Knows(unknown)) << unknown;
    }
    EXPECT_TRUE(index.Knows("Str_Replace"));
}

TEST(PhpFunctionIndex, LinesThatDeclareNoPlainFunctionAreSkipped) {
    const struct {
        const char* line;
        const char* name;  // nullptr: skipped
        // Offset in bytes of the name within the trimmed declaration, not within the raw line.
        // "final public static " is 6 + 7 + 7 = 20 bytes, so fromFormat is at 20, while strrev is
        // at 0 although two blanks precede it in the line.
        size_t nameAt;
    } cases[] = {
        {"strlen(string $string): int", "strlen", 0},
        {"  strrev ( string $string ) : string \r", "strrev", 0},
        {"final public static fromFormat(string $f): static", "fromFormat", 20},
        {"mb_\xc3\xa9"
         "crire(): void",
         "mb_\xc3\xa9"
         "crire",
         0},
        {"", nullptr, 0},
        {"   ", nullptr, 0},
        {"no brackets here", nullptr, 0},
        {"broken(string $s", nullptr, 0},
        {"strlen)(", nullptr, 0},
        {"(string $s): int", nullptr, 0},
        {"public DateTime::format(string $format): string", nullptr, 0},
        {"Random\\rand(): int", nullptr, 0},
        {"2fast(): int", nullptr, 0},
        {"$callback(): void", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PhpFunctionIndex::Function f;
        const bool parsed = PhpFunctionIndex::Parse(c.line, f);
        // Has to be an ASSERT: were a line parsed that should be skipped, c.name would be null and
        // the comparison below would read through it.
        ASSERT_EQ(parsed, c.name != nullptr);
        if (!parsed) continue;
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.nameAt, c.nameAt);
        // Modifiers in front of the name are no part of the signature: for fromFormat it begins at
        // byte 20 of the declaration.
        EXPECT_TRUE(f.Signature().starts_with(f.name));
        // The whole line, without the blanks and the CR around it.
        EXPECT_EQ(f.declaration.find('\r'), std::string::npos);
        EXPECT_FALSE(f.declaration.starts_with(' ') || f.declaration.ends_with(' '));
    }

    // Skipped lines leave the ones around them, whatever the line breaks.
    const PhpFunctionIndex index = PhpFunctionIndex::FromText("a(): int\r\nbroken(\rb(): int\n\nc(): int");
    // The lone CR after "broken(" counts as a break. Otherwise "broken(" and "b(): int" would be
    // one line, and b would be lost with it.
    EXPECT_EQ(Names(index.StartingWith("")), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(PhpFunctionIndex, AMissingFileIsAFailure) {
    // A file that cannot be found raises, so a caller can tell it from a file that declares
    // nothing.
    EXPECT_THROW(PhpFunctionIndex::FromFile(kFixture + ".missing"), Failure);
}

TEST(PhpFunctionIndex, ManualPageOfAFunction) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"strlen", "/manual/en/function.strlen.php"},
        {"str_replace", "/manual/en/function.str-replace.php"},
        {"MB_SubStr", "/manual/en/function.mb-substr.php"},
    };
    // The path takes the name in small letters with hyphens for underscores, so MB_SubStr becomes
    // mb-substr.
    for (const auto& c : cases)
        EXPECT_EQ(PhpFunctionIndex::ManualPagePath(c.name), c.path) << c.name;
}
