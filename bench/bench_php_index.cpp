// The PHP function index builder over 5,000 function pages of about 30 KB from a loopback web server,
// against the curl command-line tool fetching the same 5,000 addresses one after another on one
// connection. The fetching alone (our page fetcher, page after page) should stay within 1.2 times curl's
// time, so that no page pays for a connection of its own; the whole run (fetching, parsing, writing
// PHPDeclares.txt) within 3 times. Also the HTML parsing rate: a whole page loaded into an HtmlDocument and
// searched for its declarations, against the parser alone on the same pages.
#include "BenchFiles.h"
#include "BenchRemote.h"
#include "BenchReport.h"
#include "WebServers.h"
#include "components/php/PhpIndexBuilder.h"
#include "components/text/TextBlock.h"
#include "components/web/HtmlDocument.h"
#include "components/web/HtmlElementList.h"
#include "components/web/PageFetcher.h"

#include <gumbo.h>

#include <filesystem>

namespace {

constexpr int kPages = 5000;
constexpr int kDistinctPages = 50;  // the 5,000 names are links to these, so the server reads 1.5 MB, not 150
constexpr size_t kPageBytes = 30 * 1024;
constexpr int kRounds = 3;

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// A function page in the manual's shape: head and navigation (about a third of the page, as on the
// manual's own pages), the declaration, an example in highlighted PHP filling it to about kPageBytes, and
// a list of related functions.
std::string FunctionPage(int n) {
    const std::string name = "function_" + std::to_string(n);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>PHP: " + name +
        " - Manual</title></head>\n<body class=\"docs\"><nav id=\"head-nav\">";
    for (int i = 0; i < 100; ++i)
        page += "<a href=\"ref." + std::to_string(i) + ".php\" class=\"link\">Reference " +
                std::to_string(i) + "</a>\n";
    page += "</nav>\n<div id=\"" + name + "\" class=\"refentry\"><h1 class=\"refname\">" + name +
            "</h1>\n<div class=\"refsect1 description\"><h3 class=\"title\">Description</h3>\n"
            "<div class=\"methodsynopsis dc-description\">\n <span class=\"methodname\"><strong>" +
            name +
            "</strong></span>(<span class=\"methodparam\"><span class=\"type\">string</span> <code "
            "class=\"parameter\">$string</code></span>, <span class=\"methodparam\"><span "
            "class=\"type\">int</span> "
            "<code class=\"parameter\">$flags</code><span class=\"initializer\"> = 0</span></span>): <span "
            "class=\"type\">string</span></div>\n</div>\n<div class=\"refsect1 examples\"><div "
            "class=\"phpcode\"><code>";
    bench::SampleLines lines(static_cast<uint32_t>(n));
    while (page.size() < kPageBytes - 400)
        page += "<span style=\"color: #0000BB\">" + Escaped(lines.Next()) + "</span><br>\n";
    page += "</code></div></div>\n<ul class=\"seealso\"><li><a href=\"function.trim.php\" "
            "class=\"function\">trim()</a>"
            "</li></ul>\n</div></body></html>\n";
    return page;
}

std::string FunctionFile(int n) {
    return "function.f" + std::to_string(n) + ".php";
}

// The served manual: kPages page names over kDistinctPages pages, and the index file that lists them.
void MakeManual(const std::string& root, const std::string& programFolder) {
    const std::string folder = root + "/manual/en/";
    std::filesystem::create_directories(folder);
    for (int n = 0; n < kDistinctPages; ++n)
        WriteWholeFile(folder + "page" + std::to_string(n) + ".html", FunctionPage(n));
    std::string index;
    for (int n = 0; n < kPages; ++n) {
        std::filesystem::create_hard_link(folder + "page" + std::to_string(n % kDistinctPages) + ".html",
                                          folder + FunctionFile(n));
        index += FunctionFile(n) + "\n";
    }
    WriteWholeFile(programFolder + "/" + PhpIndexBuilder::kIndexFile, index);
}

uint64_t TotalPageBytes(const std::string& root) {
    uint64_t bytes = 0;
    for (int n = 0; n < kPages; ++n)
        bytes += std::filesystem::file_size(root + "/manual/en/" + FunctionFile(n));
    return bytes;
}

void FetchAll(const std::string& site, uint64_t expectedBytes) {
    PageFetcher fetcher;
    TextBlock page;
    uint64_t bytes = 0;
    for (int n = 0; n < kPages; ++n) {
        if (!fetcher.FetchInto(site + PhpIndexBuilder::kPagesFolder + FunctionFile(n), page))
            throw Failure("our fetch failed: " + fetcher.LastError());
        bytes += page.Size();
    }
    bench::CheckSize("our fetches", bytes, expectedBytes);
    if (fetcher.ConnectionsMade() != 1)
        throw Failure("our fetches took " + std::to_string(fetcher.ConnectionsMade()) + " connections");
}

// curl takes its addresses from a file: 5,000 of them would not fit on a command line.
std::string CurlConfig(const std::string& site, const std::string& folder) {
    std::string config;
    for (int n = 0; n < kPages; ++n)
        config += "url = \"" + site + PhpIndexBuilder::kPagesFolder + FunctionFile(n) +
                  "\"\noutput = \"/dev/null\"\n";
    const std::string path = folder + "/curl.config";
    WriteWholeFile(path, config);
    return path;
}

void RunBuilder(const std::string& programFolder, const std::string& site) {
    PhpIndexBuilder builder(programFolder, site);
    const PhpIndexOutcome outcome = builder.Run({});
    if (outcome.message != "Done") throw Failure("the run said: " + outcome.message);
    TextBlock declarations;
    declarations.LoadFromFile(programFolder + "/" + PhpIndexBuilder::kDeclarationsFile);
    bench::CheckSize("declarations", declarations.LineCount(), kPages);
}

void MeasureRuns() {
    bench::ServedFolder root, program;
    MakeManual(root.Path(), program.Path());
    const uint64_t bytes = TotalPageBytes(root.Path());
    HttpServer server(root.Path());
    const std::string config = CurlConfig(server.Address(), program.Path());
    const auto curl = [&] { bench::RunTimedMs({"/usr/bin/curl", "-s", "-S", "--fail", "-K", config}); };

    const auto [fetching, curlFetching] = bench::TimeInTurns(
        kRounds, [&] { FetchAll(server.Address(), bytes); }, curl);
    bench::Report("php_index_fetch", fetching, "ms", "curl", curlFetching, "ms", 1.2);
    const auto [run, curlRun] = bench::TimeInTurns(
        kRounds, [&] { RunBuilder(program.Path(), server.Address()); }, curl);
    bench::Report("php_index_run", run, "ms", "curl", curlRun, "ms", 3);
}

// Megabytes a second of loading each page and taking its declarations' text, and of the parser alone.
void MeasureParsing() {
    std::vector<std::string> pages;
    size_t bytes = 0;
    for (int n = 0; n < kDistinctPages; ++n)
        bytes += pages.emplace_back(FunctionPage(n)).size();
    const auto parseAll = [&](const std::function<void(const std::string&)>& parse) {
        for (int round = 0; round < 10; ++round)
            for (const std::string& page : pages)
                parse(page);
    };
    const auto [ours, parser] = bench::TimeInTurns(
        kRounds,
        [&] {
            HtmlDocument document;
            HtmlElementList elements;
            TextBlock page, text;
            parseAll([&](const std::string& html) {
                page.SetText(html);
                document.Load(page);
                elements.Clear();
                document.Root().FindByAttribute("Class", "methodsynopsis dc-description", elements);
                for (const HtmlElement& element : elements)
                    element.GetText(text);
            });
        },
        [&] {
            parseAll([](const std::string& html) {
                gumbo_destroy_output(
                    &kGumboDefaultOptions,
                    gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
            });
        });
    bench::ReportAtLeast("php_index_parse", bench::MegabytesPerSecond(bytes * 10, ours), "MB/s",
                         "gumbo alone", bench::MegabytesPerSecond(bytes * 10, parser), "MB/s", 0.8);
}

}  // namespace

int main() {
    return bench::RunBenchmark("php_index", [] {
        MeasureParsing();
        MeasureRuns();
    });
}
