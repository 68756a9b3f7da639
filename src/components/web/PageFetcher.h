#pragma once
// Reads web pages over HTTP and HTTPS with libcurl. A fetcher keeps its connection open from one page to
// the next, so a run over thousands of pages of one site pays for one connection and one TLS handshake,
// not one a page. Redirects are followed within the site asked for (the same scheme, host and port, or
// from http to https on the same host) and refused elsewhere; compressed transfers are accepted,
// certificates always verified, and each page has a time limit. A page that cannot be read answers false and
// LastError() says why.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TextBlock;

class PageFetcher {
public:
    // Told the bytes of the current page received so far; answers false to give the page up.
    using Progress = std::function<bool(uint64_t received)>;

    PageFetcher();
    ~PageFetcher();
    PageFetcher(const PageFetcher&) = delete;
    PageFetcher& operator=(const PageFetcher&) = delete;

    // page becomes a new block holding the page's text; on failure it is left as it was.
    bool FetchPage(const std::string& address, std::unique_ptr<TextBlock>& page);
    // block holds the page's text; on failure it is left empty.
    bool FetchInto(const std::string& address, TextBlock& block);

    void SetTimeout(std::chrono::milliseconds perPage);
    void SetProgress(Progress progress);
    // Certificates are verified against the authorities in file (PEM) instead of the system's.
    void SetCaFile(const std::string& file);
    const std::string& LastError() const;
    // Connections opened so far: one for a whole run when the server keeps it open.
    long ConnectionsMade() const;

    static constexpr std::chrono::milliseconds kDefaultTimeout{30'000};
    // No page of a manual comes near this; a server sending more is not sending a page.
    static constexpr uint64_t kLargestPage = uint64_t{64} << 20;

private:
    bool Fetch(const std::string& address, std::string& body);

    struct Impl;
    std::unique_ptr<Impl> mImpl;
};
