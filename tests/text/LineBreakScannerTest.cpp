/*
 * Cuts sample texts into pieces at different places, rebuilds the lines from the offsets a
 * LineBreakScanner reports, and expects the same lines and break kinds each time. Scan goes piece
 * by piece and Finish comes last, to settle a CR at the very end that no LF followed.
 */
#include "components/text/LineBreakScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The lines the scanner finds in text handed over in these pieces, each as "text|break", the last
// line "text|end" when no break closes it.
std::vector<std::string> Lines(const std::vector<std::string_view>& pieces) {
    static const char* const kNames[] = {"LF", "CRLF", "CR"};
    LineBreakScanner scanner;
    std::vector<std::string> lines;
    std::string open;
    std::string_view piece;
    size_t start = 0;
    // Offsets count from the start of the current piece, so the bytes before lineEnd are joined to
    // what open holds from earlier pieces.
    const auto line = [&](size_t lineEnd, size_t next, LineBreakScanner::Kind kind) {
        lines.push_back(open.append(piece.substr(start, lineEnd - start)) + "|" +
                        kNames[static_cast<int>(kind)]);
        open.clear();
        start = next;
    };
    for (std::string_view p : pieces) {
        piece = p;
        start = 0;
        const size_t end = scanner.Scan(piece, line);
        // Only bytes up to end belong to the line: a CR closing the piece must stay out, since the
        // next piece may begin with its LF.
        open.append(piece.substr(start, end - start));
    }
    // Finish has no piece of its own; a start left over from the last one could lie past the end
    // of the empty piece and make substr throw.
    piece = {};
    start = 0;
    scanner.Finish(line);
    if (!open.empty()) lines.push_back(open + "|end");
    return lines;
}

}  // namespace

// However the text is cut into pieces (a CRLF split between two included), the same lines and breaks.
TEST(LineBreakScannerTest, SameLinesWhereverThePiecesAreCut) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"one", {"one|end"}},
        {"one\n", {"one|LF"}},
        {"one\r\ntwo", {"one|CRLF", "two|end"}},
        {"one\rtwo\r", {"one|CR", "two|CR"}},
        {"\r\r\n\n\r", {"|CR", "|CRLF", "|LF", "|CR"}},
        {"\n\r", {"|LF", "|CR"}},
        {"caf\xC3\xA9\r\n5\xE2\x82\xAC\r\xF0\x9D\x84\x9E\nend",
         {"caf\xC3\xA9|CRLF", "5\xE2\x82\xAC|CR", "\xF0\x9D\x84\x9E|LF", "end|end"}},
    };
    for (const Case& c : cases) {
        const std::string_view text = c.text;
        EXPECT_EQ(Lines({text}), c.lines) << "whole: " << c.text;
        // Cuts at 0 and at the full size hand over an empty piece, first or last, which must
        // change nothing.
        for (size_t cut = 0; cut <= text.size(); ++cut)
            EXPECT_EQ(Lines({text.substr(0, cut), text.substr(cut)}), c.lines)
                << "cut at " << cut << ": " << c.text;
        std::vector<std::string_view> bytes;
        for (size_t i = 0; i < text.size(); ++i)
            bytes.push_back(text.substr(i, 1));
        EXPECT_EQ(Lines(bytes), c.lines) << "a byte at a time: " << c.text;
    }
}
