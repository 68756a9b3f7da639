/*
 * Maps the style numbers of each QScintilla lexer to token classes such as "comment" or "keyword",
 * and uses those classes to colour the editor. Language and look are separate: SetLanguage readies
 * the buffer on show for a LexerFamily, while ApplyStyles sends colours and fonts to the editor
 * itself. For a look, the kind picks a family, StylesOf gives that family's table, and TokenLook
 * turns each token class into colours from the style rules laid over the built-in ones. Lexers are
 * made once per family and kept, and the last kind and rules applied are remembered so that
 * repeated calls cost little.
 */
#include "components/editor/InkwellLexers.h"

#include "components/model/TextMode.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <span>
#include <vector>

namespace {
using Sci = QsciScintillaBase;

// One lexer style and the token class that colours it. Many styles may share a class. The token
// must be spelled exactly as in kBuiltinTokens and in the style rules, since it is matched by
// text; an unknown spelling quietly gets the default look.
struct TokenStyle {
    int style;
    const char* token;
};

// --- which token class each lexer style is ---

constexpr TokenStyle kHtmlStyles[] = {
    {QsciLexerHTML::Default, "default"},
    {QsciLexerHTML::Tag, "tag"},
    {QsciLexerHTML::UnknownTag, "tag"},
    {QsciLexerHTML::Attribute, "attribute"},
    {QsciLexerHTML::UnknownAttribute, "attribute"},
    {QsciLexerHTML::HTMLNumber, "number"},
    {QsciLexerHTML::HTMLDoubleQuotedString, "string"},
    {QsciLexerHTML::HTMLSingleQuotedString, "string"},
    {QsciLexerHTML::OtherInTag, "tag"},
    {QsciLexerHTML::HTMLComment, "comment"},
    {QsciLexerHTML::Entity, "entity"},
    {QsciLexerHTML::XMLTagEnd, "tag"},
    {QsciLexerHTML::XMLStart, "tag"},
    {QsciLexerHTML::XMLEnd, "tag"},
    {QsciLexerHTML::Script, "tag"},
    {QsciLexerHTML::ASPAtStart, "tag"},
    {QsciLexerHTML::ASPStart, "tag"},
    {QsciLexerHTML::CDATA, "string"},
    {QsciLexerHTML::PHPStart, "tag"},
    {QsciLexerHTML::HTMLValue, "value"},
    {QsciLexerHTML::ASPXCComment, "comment"},
    {QsciLexerHTML::SGMLDefault, "default"},
    {QsciLexerHTML::SGMLCommand, "keyword"},
    {QsciLexerHTML::SGMLParameter, "attribute"},
    {QsciLexerHTML::SGMLDoubleQuotedString, "string"},
    {QsciLexerHTML::SGMLSingleQuotedString, "string"},
    {QsciLexerHTML::SGMLError, "default"},
    {QsciLexerHTML::SGMLSpecial, "operator"},
    {QsciLexerHTML::SGMLEntity, "entity"},
    {QsciLexerHTML::SGMLComment, "comment"},
    {QsciLexerHTML::SGMLParameterComment, "comment"},
    {QsciLexerHTML::SGMLBlockDefault, "default"},
    {QsciLexerHTML::PHPDefault, "default"},
    {QsciLexerHTML::PHPDoubleQuotedString, "string"},
    {QsciLexerHTML::PHPSingleQuotedString, "string"},
    {QsciLexerHTML::PHPKeyword, "keyword"},
    {QsciLexerHTML::PHPNumber, "number"},
    {QsciLexerHTML::PHPVariable, "variable"},
    {QsciLexerHTML::PHPComment, "comment"},
    {QsciLexerHTML::PHPCommentLine, "comment"},
    {QsciLexerHTML::PHPDoubleQuotedVariable, "variable"},
    {QsciLexerHTML::PHPOperator, "operator"},
};

// The HTML lexer styles each script language in one run of styles, and the same language again inside
// ASP blocks: a layout is the token classes of a run, from its first style on.
constexpr const char* kHtmlJsLayout[] = {"default",  "default",    "comment", "comment", "comment",
                                         "number",   "identifier", "keyword", "string",  "string",
                                         "operator", "string",     "regex"};
// Position is meaning here: the entry at index 2, "comment", belongs to the run's first style plus
// 2. Inserting or dropping an entry would shift the class of every style after it.
constexpr const char* kHtmlVbLayout[] = {"default", "default", "comment",    "number",
                                         "keyword", "string",  "identifier", "string"};
constexpr const char* kHtmlPythonLayout[] = {"default",    "default",  "comment",   "number", "string",
                                             "string",     "keyword",  "string",    "string", "identifier",
                                             "identifier", "operator", "identifier"};

// The CSS lexer splits property names by CSS generation and selectors by type; these fold into the
// single classes "property" and "selector", so one rule colours them all.
constexpr TokenStyle kCssStyles[] = {
    {QsciLexerCSS::Default, "default"},
    {QsciLexerCSS::Tag, "selector"},
    {QsciLexerCSS::ClassSelector, "selector"},
    {QsciLexerCSS::PseudoClass, "selector"},
    {QsciLexerCSS::UnknownPseudoClass, "selector"},
    {QsciLexerCSS::Operator, "operator"},
    {QsciLexerCSS::CSS1Property, "property"},
    {QsciLexerCSS::UnknownProperty, "property"},
    {QsciLexerCSS::Value, "value"},
    {QsciLexerCSS::Comment, "comment"},
    {QsciLexerCSS::IDSelector, "selector"},
    {QsciLexerCSS::Important, "keyword"},
    {QsciLexerCSS::AtRule, "keyword"},
    {QsciLexerCSS::DoubleQuotedString, "string"},
    {QsciLexerCSS::SingleQuotedString, "string"},
    {QsciLexerCSS::CSS2Property, "property"},
    {QsciLexerCSS::Attribute, "attribute"},
    {QsciLexerCSS::CSS3Property, "property"},
    {QsciLexerCSS::PseudoElement, "selector"},
    {QsciLexerCSS::ExtendedCSSProperty, "property"},
    {QsciLexerCSS::ExtendedPseudoClass, "selector"},
    {QsciLexerCSS::ExtendedPseudoElement, "selector"},
    {QsciLexerCSS::MediaRule, "keyword"},
    {QsciLexerCSS::Variable, "variable"},
};

// JavaScript goes through the C-family lexer.
constexpr TokenStyle kJsStyles[] = {
    {QsciLexerCPP::Default, "default"},
    {QsciLexerCPP::Comment, "comment"},
    {QsciLexerCPP::CommentLine, "comment"},
    {QsciLexerCPP::CommentDoc, "comment"},
    {QsciLexerCPP::Number, "number"},
    {QsciLexerCPP::Keyword, "keyword"},
    {QsciLexerCPP::DoubleQuotedString, "string"},
    {QsciLexerCPP::SingleQuotedString, "string"},
    {QsciLexerCPP::UUID, "number"},
    {QsciLexerCPP::PreProcessor, "keyword"},
    {QsciLexerCPP::Operator, "operator"},
    {QsciLexerCPP::Identifier, "identifier"},
    {QsciLexerCPP::UnclosedString, "string"},
    {QsciLexerCPP::VerbatimString, "string"},
    {QsciLexerCPP::Regex, "regex"},
    {QsciLexerCPP::CommentLineDoc, "comment"},
    {QsciLexerCPP::KeywordSet2, "keyword"},
    {QsciLexerCPP::CommentDocKeyword, "comment"},
    {QsciLexerCPP::CommentDocKeywordError, "comment"},
    {QsciLexerCPP::GlobalClass, "identifier"},
    {QsciLexerCPP::RawString, "string"},
    {QsciLexerCPP::TripleQuotedVerbatimString, "string"},
    {QsciLexerCPP::HashQuotedString, "string"},
    {QsciLexerCPP::PreProcessorComment, "comment"},
    {QsciLexerCPP::PreProcessorCommentLineDoc, "comment"},
    {QsciLexerCPP::UserLiteral, "number"},
    {QsciLexerCPP::TaskMarker, "comment"},
    {QsciLexerCPP::EscapeSequence, "string"},
};

// Appends one entry per class in the layout, numbering styles upward from first. With
// kHtmlVbLayout and VBScriptStart, index 4 gives VBScriptStart + 4 the class "keyword".
void AddLayout(std::vector<TokenStyle>& table, int first, std::span<const char* const> layout) {
    for (size_t i = 0; i < layout.size(); ++i)
        table.push_back({first + static_cast<int>(i), layout[i]});
}

std::vector<TokenStyle> MakeHtmlTable() {
    std::vector<TokenStyle> table(std::begin(kHtmlStyles), std::end(kHtmlStyles));
    // Each layout is added twice, for client-side and ASP scripts, because the two runs have the
    // same order and differ only in their first style.
    AddLayout(table, QsciLexerHTML::JavaScriptStart, kHtmlJsLayout);
    AddLayout(table, QsciLexerHTML::ASPJavaScriptStart, kHtmlJsLayout);
    AddLayout(table, QsciLexerHTML::VBScriptStart, kHtmlVbLayout);
    AddLayout(table, QsciLexerHTML::ASPVBScriptStart, kHtmlVbLayout);
    AddLayout(table, QsciLexerHTML::PythonStart, kHtmlPythonLayout);
    AddLayout(table, QsciLexerHTML::ASPPythonStart, kHtmlPythonLayout);
    return table;
}

std::vector<TokenStyle> MakeJsTable() {
    // The loop below reads the fixed array and not the vector it appends to, so growth of the
    // vector cannot invalidate the iteration. Keyword, style 5, thus appears again as 69 with the
    // same class.
    std::vector<TokenStyle> table(std::begin(kJsStyles), std::end(kJsStyles));
    // Code the lexer marks inactive uses the same styles 64 further on.
    for (const TokenStyle& s : kJsStyles)
        table.push_back({s.style + 64, s.token});
    return table;
}

// The built tables are static, so the spans returned stay valid for the life of the program. Both
// are made on the first call, whichever family it asks for.
std::span<const TokenStyle> StylesOf(LexerFamily family) {
    static const std::vector<TokenStyle> html = MakeHtmlTable();
    static const std::vector<TokenStyle> js = MakeJsTable();
    switch (family) {
    case LexerFamily::Html:
        return html;
    case LexerFamily::Css:
        return kCssStyles;
    case LexerFamily::Js:
        return js;
    case LexerFamily::Plain:
        break;
    }
    // Plain text has no token styles: the empty span makes the loop in ApplyStyles do nothing, and
    // all text keeps the default style.
    return {};
}

// --- the built-in look: light paper, a monospace font, quiet colours ---

StyleProperties BuiltinDefault() {
    StyleProperties p;
    p.fontFamily = "DejaVu Sans Mono";
    p.fontSize = 10;
    p.color = RGB(0x2b, 0x2f, 0x36);
    p.background = RGB(0xfd, 0xfd, 0xfb);
    // Bold and italic are set to false rather than left unset, so the built-in look has a definite
    // answer wherever the rules give none.
    p.bold = false;
    p.italic = false;
    // The colours from here on matter only in the "default" look, from which SetEditorLook takes
    // them; SetStyle does not read them.
    p.caretColor = RGB(0x1f, 0x1f, 0x1f);
    p.selectionBackground = RGB(0xcf, 0xe0, 0xf7);
    p.currentLineBackground = RGB(0xf3, 0xf3, 0xee);
    p.lineNumberColor = RGB(0x9a, 0xa0, 0xa6);
    p.lineNumberBackground = RGB(0xf2, 0xf1, 0xec);
    return p;
}

// What sets a token class apart from the default look: colour, weight and slant. Font, size and
// background are shared.
struct BuiltinToken {
    const char* token;
    int32_t color;
    bool bold;
    bool italic;
};

// "default" and "identifier" are used in the style tables but have no entry here, so they keep the
// plain default look.
constexpr BuiltinToken kBuiltinTokens[] = {
    {"comment", RGB(0x8a, 0x8f, 0x98), false, true},   {"keyword", RGB(0x7a, 0x3e, 0x9d), true, false},
    {"string", RGB(0x2e, 0x7d, 0x32), false, false},   {"number", RGB(0xb3, 0x5c, 0x00), false, false},
    {"operator", RGB(0x55, 0x5b, 0x66), false, false}, {"variable", RGB(0x1b, 0x6a, 0xa5), false, false},
    {"tag", RGB(0x1f, 0x4f, 0xa3), true, false},       {"attribute", RGB(0x9a, 0x6a, 0x00), false, false},
    {"entity", RGB(0xa2, 0x3d, 0x7b), false, false},   {"selector", RGB(0x1f, 0x4f, 0xa3), true, false},
    {"property", RGB(0x9a, 0x6a, 0x00), false, false}, {"value", RGB(0x2e, 0x7d, 0x32), false, false},
    {"regex", RGB(0xb4, 0x44, 0x2a), false, false},
};

// Starts from the default look and overwrites three properties when the token is listed. "keyword"
// becomes purple and bold on the usual paper and font; an unlisted token returns the default look
// unchanged.
StyleProperties BuiltinLook(const std::string& token) {
    StyleProperties p = BuiltinDefault();
    for (const BuiltinToken& t : kBuiltinTokens) {
        if (token != t.token) continue;
        p.color = t.color;
        p.bold = t.bold;
        p.italic = t.italic;
    }
    return p;
}

// A null pointer and an empty rule set count the same: both mean the built-in look.
bool HasRules(const StyleRules* rules) {
    return rules && !rules->rules.empty();
}

// --- sending a look to the editor ---

void SetStyle(QsciScintilla& editor, int style, const StyleProperties& p) {
    const auto s = static_cast<unsigned long>(style);
    // Scintilla wants red in the lowest byte, and the value is passed on as it is: red 0x2b, green
    // 0x2f, blue 0x36 has to arrive as 0x362f2b.
    editor.SendScintilla(Sci::SCI_STYLESETFORE, s, static_cast<long>(p.color));
    editor.SendScintilla(Sci::SCI_STYLESETBACK, s, static_cast<long>(p.background));
    // An empty family or a size of zero or less sends nothing, so the style keeps the font it has;
    // after ApplyStyles has cleared all styles, that is the default style's font.
    if (!p.fontFamily.empty()) editor.SendScintilla(Sci::SCI_STYLESETFONT, s, p.fontFamily.c_str());
    if (p.fontSize > 0) editor.SendScintilla(Sci::SCI_STYLESETSIZE, s, static_cast<long>(p.fontSize));
    // Unlike the font, an unset weight or slant is sent as off and does not fall back to the
    // default style's.
    editor.SendScintilla(Sci::SCI_STYLESETBOLD, s, static_cast<long>(p.bold.value_or(false)));
    editor.SendScintilla(Sci::SCI_STYLESETITALIC, s, static_cast<long>(p.italic.value_or(false)));
}

// Caret, selection, current line, line numbers and braces follow the editor's default look.
void SetEditorLook(QsciScintilla& editor, const StyleProperties& base) {
    editor.SendScintilla(Sci::SCI_SETCARETFORE, static_cast<unsigned long>(base.caretColor));
    // The selection keeps the text's own colours, only its paper changes.
    editor.SendScintilla(Sci::SCI_SETSELFORE, 0UL, 0L);
    // The first argument switches the selection background on; with 0 the colour after it would be
    // ignored.
    editor.SendScintilla(Sci::SCI_SETSELBACK, 1UL, static_cast<long>(base.selectionBackground));
    editor.SendScintilla(Sci::SCI_SETCARETLINEBACK, static_cast<unsigned long>(base.currentLineBackground));
    // Line numbers keep the font and size of the text but never its bold or italic, even when the
    // rules make the default look so.
    StyleProperties numbers = base;
    numbers.color = base.lineNumberColor;
    numbers.background = base.lineNumberBackground;
    numbers.bold = false;
    numbers.italic = false;
    SetStyle(editor, Sci::STYLE_LINENUMBER, numbers);
    // A matched brace borrows the selection's paper and keeps the text colour; an unmatched one
    // keeps the paper and turns red.
    StyleProperties brace = base;
    brace.background = base.selectionBackground;
    brace.bold = true;
    SetStyle(editor, Sci::STYLE_BRACELIGHT, brace);
    StyleProperties badBrace = base;
    badBrace.color = RGB(0xc6, 0x28, 0x28);
    badBrace.bold = true;
    SetStyle(editor, Sci::STYLE_BRACEBAD, badBrace);
}
}  // namespace

// Defined here and not in the header, where QsciLexer is only declared: destroying the unique_ptr
// members needs the complete type.
InkwellLexers::InkwellLexers() = default;
InkwellLexers::~InkwellLexers() = default;

// PHP and ASP pages share the HTML lexer, which also styles the scripts embedded in a page. Any
// mode not listed here ends as Plain.
LexerFamily InkwellLexers::FamilyForKind(const std::string& kind) {
    // The kind may be a file's extension, with its dot and in any case.
    switch (ModeForKind(KindForExtension(kind))) {
    case ModeHtml:
    case ModePhp:
    case ModeAsp:
        return LexerFamily::Html;
    case ModeCss:
        return LexerFamily::Css;
    case ModeJs:
        return LexerFamily::Js;
    case ModePlain:
        break;
    }
    return LexerFamily::Plain;
}

QsciLexer* InkwellLexers::Lexer(LexerFamily family) {
    // A reference, so the assignments below fill the array itself. The enum value is the index: a
    // fifth family would need a larger array.
    std::unique_ptr<QsciLexer>& slot = mLexers[static_cast<size_t>(family)];
    if (slot) return slot.get();
    switch (family) {
    case LexerFamily::Html:
        slot = std::make_unique<QsciLexerHTML>();
        break;
    case LexerFamily::Css:
        slot = std::make_unique<QsciLexerCSS>();
        break;
    case LexerFamily::Js:
        slot = std::make_unique<QsciLexerJavaScript>();
        break;
    // The slot stays empty for plain text, and SetLanguage takes the null result as its sign to
    // use the null lexer. Other results remain owned by this object.
    case LexerFamily::Plain:
        break;
    }
    return slot.get();
}

void InkwellLexers::SetLanguage(QsciScintilla& editor, LexerFamily family) {
    QsciLexer* lexer = Lexer(family);
    if (!lexer) {
        // The null lexer marks all text as style 0 instead of asking us to style it.
        editor.SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(Sci::SCLEX_NULL));
        return;
    }
    // The language must be chosen first, because keywords and properties go to whichever lexer the
    // buffer has at that moment.
    editor.SendScintilla(Sci::SCI_SETLEXERLANGUAGE, lexer->lexer());
    // Keyword sets count from 1 in the lexer and from 0 in the editor.
    for (int set = 0; set <= 8; ++set) {
        // The lexer answers null for a set it does not use; sending an empty string instead leaves
        // that set without words.
        const char* words = lexer->keywords(set + 1);
        editor.SendScintilla(Sci::SCI_SETKEYWORDS, static_cast<uintptr_t>(set), words ? words : "");
    }
    // The lexer is not attached to the editor (attaching restyles the whole text each time); its
    // properties reach the buffer through its own change signal.
    auto forward =
        QObject::connect(lexer, &QsciLexer::propertyChanged, [&editor](const char* name, const char* value) {
            editor.SendScintilla(Sci::SCI_SETPROPERTY, name, value);
        });
    // Makes the lexer emit propertyChanged for its properties, which the connection above passes
    // on during this call; connecting afterwards would miss them.
    lexer->refreshProperties();
    // The lexer is reused for other buffers and outlives this call, while the lambda holds a
    // reference to the editor, so the connection must not remain.
    QObject::disconnect(forward);
}

StyleProperties InkwellLexers::TokenLook(const std::string& kind, const std::string& token,
                                         const StyleRules* rules) {
    // Needed even when there are rules: it fills in whatever the matching rule leaves unset.
    const StyleProperties builtin = BuiltinLook(token);
    return HasRules(rules) ? rules->For(kind, token).Over(builtin) : builtin;
}

bool InkwellLexers::ApplyStyles(QsciScintilla& editor, const std::string& kind, const StyleRules* rules) {
    // Static, so that ruleMap can refer to either map without copying it.
    static const std::map<std::string, StyleProperties> kNoRules;
    const auto& ruleMap = HasRules(rules) ? rules->rules : kNoRules;
    // Before the first call mStyledKind holds nothing and equals no string, not even an empty one,
    // so that call always styles. Kinds are compared by text: going from "html" to "htm" styles
    // again, since rules are looked up by kind and not by family. The editor is not part of the
    // test, so one object is meant to serve one editor.
    if (mStyledKind == kind && mStyledRules == ruleMap) return false;

    const StyleProperties base = TokenLook(kind, "default", rules);
    // The order matters: STYLECLEARALL copies the default style over every other style, so the
    // default must be set before it and the token, line number and brace styles after it.
    SetStyle(editor, Sci::STYLE_DEFAULT, base);
    editor.SendScintilla(Sci::SCI_STYLECLEARALL);
    std::map<std::string, StyleProperties> looks;
    for (const TokenStyle& s : StylesOf(FamilyForKind(kind))) {
        // Looks are worked out once per token class and reused, as dozens of HTML styles share a
        // few classes.
        auto [it, added] = looks.try_emplace(s.token);
        if (added) it->second = TokenLook(kind, s.token, rules);
        SetStyle(editor, s.style, it->second);
    }
    SetEditorLook(editor, base);
    mStyledKind = kind;
    // Keeps a copy, not the pointer, so rules changed in place by the caller still differ from it
    // at the next call.
    mStyledRules = ruleMap;
    return true;
}
