// PHPDeclares.txt as the editor reads it: written by the index builder from the manual's pages, but
// editable by hand and so holding anything. Every function the index takes must be found again by its
// name and by every prefix of it, letter case aside, with its own declaration; and the table must stay
// sorted, for the look-ups halve it.
#include "FuzzExpect.h"
#include "components/php/PhpFunctionIndex.h"
#include "components/text/AsciiCase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PhpFunctionIndex index = PhpFunctionIndex::FromText(text);
    const auto all = index.StartingWith("");
    Expect(all.size() == index.Size(), "the empty prefix does not give every function");
    for (size_t i = 0; i < all.size(); ++i) {
        const PhpFunctionIndex::Function& f = *all[i];
        Expect(!f.name.empty() && f.Signature().starts_with(f.name),
               "a function's name is not where it says");
        Expect(f.declaration.find_first_of("\r\n") == std::string::npos, "a declaration holds a line break");
        Expect(i == 0 || CompareIgnoringCase(all[i - 1]->name, f.name) <= 0, "the table is out of order");
        const auto declarations = index.DeclarationsOf(AsciiLowered(f.name));
        Expect(std::find(declarations.begin(), declarations.end(), f.declaration) != declarations.end(),
               "a function is not found by its name");
        const auto withPrefix = index.StartingWith(f.name.substr(0, 1 + i % f.name.size()));
        Expect(std::find(withPrefix.begin(), withPrefix.end(), &f) != withPrefix.end(),
               "a function is not found by a prefix of its name");
        Expect(PhpFunctionIndex::ManualPagePath(f.name).find_first_of("_/", 20) == std::string::npos,
               "a manual page's name holds a separator");
    }
    return 0;
}
