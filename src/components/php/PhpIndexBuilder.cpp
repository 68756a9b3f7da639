/*
 * Builds the declarations file in two stages: it gets the list of function pages, from a file in
 * the program folder or else from the site, then fetches each page and has a pool parse it. The
 * listener's wish to stop is kept in mCancelled, which tells a cancelled fetch from a failed one.
 * The declarations are written only after all pages have been gone through, so a cancelled run
 * leaves the earlier file alone. mStatus holds the last page reached for the outcome's text.
 */
#include "components/php/PhpIndexBuilder.h"

#include "components/base/Failure.h"
#include "components/php/PhpDeclarationPool.h"
#include "components/web/HtmlAttributeList.h"
#include "components/web/HtmlDocument.h"
#include "components/web/HtmlElementList.h"

#include <filesystem>
#include <optional>

namespace {

std::string StripTrailingSlashes(std::string address) {
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

}  // namespace

PhpIndexBuilder::PhpIndexBuilder(std::string programFolder, std::string site)
    : mFolder(std::move(programFolder)), mSite(StripTrailingSlashes(std::move(site))) {
    // The fetcher's count is added to the size of the function pages already fetched: 30000 before
    // and 500 now report 30500. The callback holds this, so the builder must stay where it is
    // while fetching.
    mFetcher.SetProgress([this](uint64_t received) { return KeepGoing(mReceived + received); });
}

PhpIndexOutcome PhpIndexBuilder::Run(const PhpIndexListener& listener) {
    // Set before the first fetch, which may already ask KeepGoing. Only the address is kept, so
    // the listener must live until Run returns.
    mListener = &listener;
    const std::string problem = ReadIndex();
    // Looked at before the problem, because a fetch stopped by the listener also comes back as a
    // failure.
    if (mCancelled) return Cancelled();
    // Without the index there is nothing to build; an empty file over a good one would lose it.
    if (!problem.empty()) return {false, problem + "\nNothing was written.", mStatus};
    if (!ReadDeclarations()) return Cancelled();
    Write(mDeclarations, PathOf(kDeclarationsFile));
    return Finished();
}

std::string PhpIndexBuilder::ReadIndex() {
    const std::string path = PathOf(kIndexFile);
    // An index file that exists is used however old it is; the site is asked only when there is
    // none.
    if (!std::filesystem::exists(path)) return FetchIndex(path);
    if (mIndex.LoadFromFile(path)) return {};
    return "Cannot read " + path + ": " + mIndex.LastError();
}

std::string PhpIndexBuilder::FetchIndex(const std::string& path) {
    const std::string address = mSite + kIndexPage;
    std::unique_ptr<TextBlock> page;
    if (!mFetcher.FetchPage(address, page))
        return "Cannot read the PHP function index from " + address + ": " + mFetcher.LastError();
    mIndex.Reset(0);
    HtmlDocument document;
    document.Load(*page);
    HtmlElementList links;
    if (!document.Root().FindByAttribute("Class", "Index", links))
        return "The page " + address + " links to no function pages.";
    for (const HtmlElement& link : links) {
        const std::optional<HtmlAttribute> href = link.Attributes().Item("href");
        const std::string target = href ? href->Value().Text() : std::string();
        // A link without a target names no page; one holding a line break would become two lines.
        if (!target.empty() && target.find_first_of("\r\n") == std::string::npos) mIndex.AppendLine(target);
    }
    Write(mIndex, path);
    return {};
}

bool PhpIndexBuilder::ReadDeclarations() {
    mDeclarations.Reset(0);
    mPageCount = mIndex.LineCount();
    PhpDeclarationPool pool(PhpDeclarationPool::ThreadsForThisMachine(), mPageCount);
    // Leaving here destroys the pool, which drops the waiting pages and joins its workers.
    if (!FetchPages(pool)) return false;
    for (const std::string& line : pool.Finish())
        mDeclarations.AppendLine(line);
    return true;
}

// One page after another on the one connection, each handed on to be parsed while the next one comes.
bool PhpIndexBuilder::FetchPages(PhpDeclarationPool& pool) {
    mIndex.MoveFirst();
    for (mPageNumber = 1; !mIndex.AtEnd(); ++mPageNumber) {
        const std::string line = mIndex.ReadLine();
        mStatus = line + " (page " + std::to_string(mPageNumber) + " of " + std::to_string(mPageCount) + ")";
        if (mListener->status) mListener->status(mStatus);
        if (!KeepGoing(mReceived)) return false;
        if (!mFetcher.FetchInto(mSite + kPagesFolder + line, mPage)) {
            // A cancelled fetch must not count as an unread page.
            if (mCancelled) return false;
            // The slot of an unread page stays empty in the pool, so the other pages keep their
            // places.
            ++mUnreadPages;
            continue;
        }
        mReceived += mPage.Size();
        // Page numbers start at 1 for the status and at 0 for the pool. The call blocks while the
        // parsers are behind, which holds back the next fetch.
        pool.Submit(mPageNumber - 1, mPage.Text());
    }
    return true;
}

bool PhpIndexBuilder::KeepGoing(uint64_t received) {
    // Once cancelled, the run stays so and the listener is not asked again. Without a keepGoing
    // callback it goes on.
    if (!mCancelled && mListener && mListener->keepGoing && !mListener->keepGoing(received))
        mCancelled = true;
    return !mCancelled;
}

std::string PhpIndexBuilder::PathOf(const char* name) const {
    return (std::filesystem::path(mFolder) / name).string();
}

void PhpIndexBuilder::Write(const TextBlock& block, const std::string& path) {
    if (!block.SaveToFile(path)) throw Failure("Cannot write " + path + ": " + block.LastError());
}

PhpIndexOutcome PhpIndexBuilder::Finished() const {
    std::string message = "Done";
    // Unread pages do not fail the run: the file has been written from the others, and the message
    // gives the number left out.
    if (mUnreadPages > 0)
        message += "\n\n" + std::to_string(mUnreadPages) + " of " + std::to_string(mPageCount) +
                   " function pages could not be read.";
    return {false, message, mStatus};
}

PhpIndexOutcome PhpIndexBuilder::Cancelled() const {
    // The status is still empty when the run was stopped while fetching the index, so no place is
    // named then.
    const std::string where = mStatus.empty() ? std::string() : " at " + mStatus;
    return {true, {}, "Cancelled" + where + "; " + kDeclarationsFile + " was not written."};
}
