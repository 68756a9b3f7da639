#pragma once
// The PHP functions that PHPDeclares.txt declares, one declaration a line
// ("str_pad( string $string, int $length, ... ): string"), as a table sorted by name for the editor:
// the functions whose names start with what is typed, the declarations of one function, and the manual
// page of a function. PHP function names ignore letter case, and so does every look-up here. A line that
// declares no plain function (no name, no brackets, a method such as "DateTime::format") is skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PhpFunctionIndex {
public:
    struct Function {
        std::string name;         // as the declaration writes it
        std::string declaration;  // the whole line
        size_t nameAt = 0;        // where the name starts in the declaration, after any modifiers
        // The declaration from its name on: what a list of names shows for it.
        std::string_view Signature() const { return std::string_view(declaration).substr(nameAt); }
    };

    PhpFunctionIndex() = default;
    // The declarations of a text, one a line; any line break.
    static PhpFunctionIndex FromText(std::string_view text);
    // Raises a Failure when the file cannot be read.
    static PhpFunctionIndex FromFile(const std::string& path);

    // The functions whose names start with prefix, in the order of their names; a function declared
    // more than once comes once for each declaration, in the file's order. At most most of them.
    std::vector<const Function*> StartingWith(std::string_view prefix, size_t most = SIZE_MAX) const;
    // Every declaration of the function name, in the file's order; none for a name it does not know.
    std::vector<std::string> DeclarationsOf(std::string_view name) const;
    bool Knows(std::string_view name) const;
    size_t Size() const { return mFunctions.size(); }

    // The address of a function's page below the manual's site: "/manual/en/function.str-replace.php".
    static std::string ManualPagePath(std::string_view name);
    // Reads the function that a declaration line declares; false when it declares none.
    static bool Parse(std::string_view line, Function& function);

private:
    // The functions named name, letter case aside: a range of the sorted table.
    std::pair<size_t, size_t> Named(std::string_view name) const;

    std::vector<Function> mFunctions;  // by name, letter case aside; the file's order among equal names
};
