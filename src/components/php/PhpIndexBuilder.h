#pragma once
// Builds the PHP function index in the program's folder from the PHP manual's pages:
//   PHPFunctionIndex.txt  the manual's function pages, one path a line, as its function index page links
//                         them. While the file exists it stands in for that page: edit it to choose pages.
//   PHPDeclares.txt       every function's declaration, one a line, read from its page.
// Pages are fetched one after another on one connection and parsed side by side on worker threads while
// the next ones come. The run knows nothing of windows: it tells a listener what the status line should
// say and asks it whether to go on. Nothing half-done is ever written: a cancelled run, or one that could
// not read the function index, leaves both files as they were.
#include "components/text/TextBlock.h"
#include "components/web/PageFetcher.h"

#include <cstdint>
#include <functional>
#include <string>

class PhpDeclarationPool;

struct PhpIndexListener {
    // The status line: the index line being fetched and how far the run is.
    std::function<void(const std::string& status)> status;
    // Told the bytes received so far in this run; answers false to cancel it.
    std::function<bool(uint64_t received)> keepGoing;
};

struct PhpIndexOutcome {
    bool cancelled = false;
    std::string message;  // for a message box: "Done", or why nothing was written; empty when cancelled
    std::string status;   // what the status line should say now; empty: leave it as it is
};

class PhpIndexBuilder {
public:
    // site: the documentation site's base address ("https://www.php.net"), below which the manual lies.
    PhpIndexBuilder(std::string programFolder, std::string site);

    // Raises a Failure when a file cannot be written.
    PhpIndexOutcome Run(const PhpIndexListener& listener);

    static constexpr const char* kIndexFile = "PHPFunctionIndex.txt";
    static constexpr const char* kDeclarationsFile = "PHPDeclares.txt";
    static constexpr const char* kIndexPage = "/manual/en/indexes.functions.php";
    static constexpr const char* kPagesFolder = "/manual/en/";

private:
    std::string ReadIndex();
    std::string FetchIndex(const std::string& path);
    bool ReadDeclarations();
    bool FetchPages(PhpDeclarationPool& pool);
    bool KeepGoing(uint64_t received);
    std::string PathOf(const char* name) const;
    static void Write(const TextBlock& block, const std::string& path);
    PhpIndexOutcome Finished() const;
    PhpIndexOutcome Cancelled() const;

    std::string mFolder;
    std::string mSite;
    const PhpIndexListener* mListener = nullptr;
    // Made once and reused for every page of the run.
    PageFetcher mFetcher;
    TextBlock mIndex, mDeclarations, mPage;

    std::string mStatus;
    int64_t mPageNumber = 0, mPageCount = 0, mUnreadPages = 0;
    uint64_t mReceived = 0;
    bool mCancelled = false;
};
