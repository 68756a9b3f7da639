// What the PHP syntax check printed about a temporary copy of a tab's text. Its messages quote the text
// ("unexpected token "<b>""), so the rows it gives the Errors pane must keep their fixed shape; the
// temporary file's path must never be left in a message; and the verdict must agree with the errors.
#include "FuzzExpect.h"
#include "components/php/PhpLintReport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kChecked = "/tmp/penwick-check-Ab3xYz.php";

bool Escaped(std::string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '<' || c == '>' || c == '"' || c == '\'' || c == '\n') return false;
        if (c != '&') continue;
        bool known = false;
        for (std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
            known = known || text.substr(at, entity.size()) == entity;
        if (!known) return false;
    }
    return true;
}

// <a href='Line#N'>Syntax check: N: message</a><br>, or Syntax check: message<br> for line 0.
bool RowShaped(std::string_view row, const ErrorRow& error) {
    const std::string number = std::to_string(error.line);
    const std::string lead(PhpLintReport::kRowLead);
    std::string head = lead, tail = "<br>";
    if (error.line > 0) {
        head = "<a href='Line#" + number + "'>" + lead + number + ": ";
        tail = "</a><br>";
    }
    if (row.size() < head.size() + tail.size() || !row.starts_with(head) || !row.ends_with(tail))
        return false;
    return Escaped(row.substr(head.size(), row.size() - head.size() - tail.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Names as a saved tab has them; none starts with the last letter of the temporary path, which
    // would make its path again from a message that ends with the path but that letter.
    static const char* const names[] = {"index.php", "<b>&'x.inc"};
    const std::string shown = names[data[0] % 2];
    const std::string_view output(reinterpret_cast<const char*>(data) + 1, size - 1);
    const PhpLintReport report(output, kChecked, shown);

    const auto& errors = report.Errors();
    Expect((report.GetVerdict() == PhpLintReport::Verdict::Errors) == !errors.empty(),
           "the verdict disagrees with the errors");
    for (size_t i = 0; i < errors.size(); ++i) {
        Expect(errors[i].line >= 0, "an error on a line before the first");
        Expect(errors[i].message.find(kChecked) == std::string::npos,
               "a message still names the temporary file");
        for (size_t j = 0; j < i; ++j)
            Expect(!(errors[j] == errors[i]), "an error is listed twice");
    }
    Expect(report.Unrecognised().find(kChecked) == std::string::npos,
           "what was said names the temporary file");

    const std::string rows = PhpLintReport::PaneRows(errors);
    size_t row = 0, start = 0;
    for (size_t end; (end = rows.find('\n', start)) != std::string::npos; start = end + 1, ++row) {
        Expect(row < errors.size(), "more rows than errors");
        Expect(RowShaped(std::string_view(rows).substr(start, end - start), errors[row]),
               "a row of the check is not of the fixed shape: the text became markup");
    }
    Expect(row == errors.size() && start == rows.size(), "the rows are not one a line, one an error");
    return 0;
}
