#pragma once
// The Inkwell's lexers, one per family of file made once and reused, and its look: the styles of each
// lexer's tokens from the document's style rules, or a built-in look when there are none.
//
// Scintilla keeps the lexer (language, keywords, properties) with each buffer but the styles with the
// editor, so the two are set apart: SetLanguage once per buffer, ApplyStyles when the kind shown changes.
#include "components/model/StyleRules.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QsciLexer;
class QsciScintilla;

enum class LexerFamily { Plain, Html, Css, Js };

class InkwellLexers {
public:
    InkwellLexers();
    ~InkwellLexers();

    // "html", "htm", "php" and "asp" are styled as HTML with their scripts; "css" and "js" by their own.
    static LexerFamily FamilyForKind(const std::string& kind);
    // The lexer of a family, made on first use; none for plain text.
    QsciLexer* Lexer(LexerFamily family);

    // Sets the buffer the editor shows up to be lexed as family.
    void SetLanguage(QsciScintilla& editor, LexerFamily family);
    // Styles the editor for kind from rules (none or empty: the built-in look). Does nothing and answers
    // false when the same kind and rules are applied already.
    bool ApplyStyles(QsciScintilla& editor, const std::string& kind, const StyleRules* rules);
    // The look of a token class ("default", "comment", ...) of kind: the rules over the built-in look.
    static StyleProperties TokenLook(const std::string& kind, const std::string& token,
                                     const StyleRules* rules);

private:
    std::array<std::unique_ptr<QsciLexer>, 4> mLexers;
    std::optional<std::string> mStyledKind;
    std::map<std::string, StyleProperties> mStyledRules;
};
