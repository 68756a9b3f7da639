// A site's PHP error log, written by PHP but holding whatever its visitors sent (a URL, a form field, an
// array key). The report is HTML that the Errors pane shows, so every row must keep its fixed shape: the
// log's text never becomes markup. The report must also be the same whether the log arrives in one piece
// or in the two pieces of an edited buffer, whether it is read piece by piece or line by line, and
// whether it is read from its file a few bytes at a time or whole. Read as a log that grows, a piece at a
// time and whatever its bytes, its rows keep the same shape.
#include "FuzzExpect.h"
#include "components/php/ErrorReportBuilder.h"
#include "components/php/LiveErrorReport.h"
#include "components/text/TextBlock.h"
#include "components/text/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

// Text escaped for HTML: no markup byte, and "&" only as one of the entities the builder writes.
bool Escaped(std::string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '<' || c == '>' || c == '"' || c == '\'') return false;
        if (c != '&') continue;
        bool known = false;
        for (std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
            known = known || text.substr(at, entity.size()) == entity;
        if (!known) return false;
    }
    return true;
}

// Another file's path in a row's link: percent-encoded, so nothing but these bytes.
bool PercentEncoded(std::string_view path) {
    for (const char c : path)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("-._~/%").find(c) != std::string_view::npos))
            return false;
    return true;
}

// <a href='Line#N'>N: M</a><br>, or with the whole message of a cut one: <a href='Line#N' title='T'>; a
// row of another file names it in its link, <a href='Line#N@P'>N: [P] M</a><br>.
bool RowShaped(std::string_view row) {
    constexpr std::string_view open = "<a href='Line#", close = "</a><br>", title = "' title='";
    if (row.substr(0, open.size()) != open || row.size() < open.size() + close.size() ||
        row.substr(row.size() - close.size()) != close)
        return false;
    row = row.substr(open.size(), row.size() - open.size() - close.size());
    const size_t end = row.find("'>");
    if (end == std::string_view::npos) return false;
    std::string_view number = row.substr(0, end);
    const std::string_view shown = row.substr(end + 2);
    if (const size_t titled = number.find(title); titled != std::string_view::npos) {
        if (!Escaped(number.substr(titled + title.size()))) return false;
        number = number.substr(0, titled);
    }
    if (const size_t at = number.find('@'); at != std::string_view::npos) {
        if (!PercentEncoded(number.substr(at + 1))) return false;
        number = number.substr(0, at);
    }
    // The link's number is the shown one with "@" and "%" encoded: no log text names another file.
    std::string decoded(number);
    for (size_t at = 0; (at = decoded.find('%', at)) != std::string::npos; ++at) {
        const std::string_view code = std::string_view(decoded).substr(at, 3);
        if (code != "%40" && code != "%25") return false;
        decoded.replace(at, 3, code == "%40" ? "@" : "%");
    }
    return Escaped(number) && shown.substr(0, decoded.size() + 2) == decoded + ": " &&
           Escaped(shown.substr(decoded.size() + 2));
}

void CheckReport(const std::string& report, size_t rows) {
    Expect(report.starts_with("<BODY>\n") && report.ends_with("</BODY>\n"), "the report lost its body");
    size_t lines = 0;
    for (size_t start = 7, end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view row(report.data() + start, end - start);
        if (row == "</BODY>") break;
        Expect(RowShaped(row), "a row of the report is not of the fixed shape: log text became markup");
        ++lines;
    }
    Expect(lines == rows, "the report holds another number of rows than it counted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the file the report is for; the second where the buffer's gap stands.
    static const char* const names[] = {"/home/site/index.php", "/index.php", "a.php", "x"};
    const std::string name = names[data[0] % 4];
    TextBlock log;
    log.LoadFromBytes(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    const size_t gap = log.Size() * data[1] / 255;
    log.Insert(gap, "x");
    log.Erase(gap, 1);

    ErrorReportBuilder whole(name);
    whole.AddLog(log);
    const size_t rows = whole.RowCount();
    const std::string report = whole.Finish();
    CheckReport(report, rows);

    ErrorReportBuilder byLine(name);
    for (log.MoveFirst(); !log.AtEnd();)
        byLine.AddLine(log.ReadLine());
    Expect(byLine.Finish() == report, "the log read in pieces gives another report than line by line");

    // A local log is read from its file a piece at a time, its UTF-8 checked across the pieces' edges.
    static const std::string path = "/tmp/penwick-fuzz-error_log-" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data) + 2, static_cast<std::streamsize>(size - 2));
    ErrorReportBuilder fromFile(name);
    Expect(fromFile.AddLogFile(path, {}, 1 + data[1] % 7).empty(), "a log file that is there was not read");
    Expect(fromFile.Finish() == report, "the log file read in pieces gives another report than read whole");

    // A log that grows is read on from where it was whatever its bytes: its rows are UTF-8 and keep their
    // shape.
    LiveErrorReport live(name);
    bool restarted = false;
    live.Resume(size - 2, restarted);
    const size_t step = 1 + data[1] % 7;
    for (size_t at = 2; at < size; at += step)
        live.AddPiece({reinterpret_cast<const char*>(data) + at, std::min(step, size - at)});
    const std::string grown = live.TakeRows();
    Expect(Utf8::IsValid(grown), "a growing log's rows are not UTF-8");
    CheckReport("<BODY>\n" + grown + "</BODY>\n", live.RowCount());
    return 0;
}
