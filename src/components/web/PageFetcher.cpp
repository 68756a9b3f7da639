/*
 * Fetches pages over one libcurl handle that is reused between calls, which is what lets
 * connections stay open. Fetch runs one transfer per hop through Perform, checks a redirect's
 * target with RefusalOfRedirect before requesting it, and leaves the reason for a failure in
 * lastError. During a transfer libcurl calls back into Write and Progressed, which reach the
 * fetcher's state through the Impl pointer given in SetDefaults. That state belongs to one
 * transfer at a time, so a fetcher must not be used from two threads at once.
 */
#include "components/web/PageFetcher.h"

#include "components/text/TextBlock.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <utility>

// The handle holds raw pointers to this object and to its errorBuffer, so it must stay at one
// address until the handle is cleaned up.
struct PageFetcher::Impl {
    CURL* curl = nullptr;
    // The caller's string that Write appends to; set for a transfer and null between fetches.
    std::string* body = nullptr;
    Progress progress;
    std::string lastError;
    std::string redirectRefusal;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    long connections = 0;
    bool tooLarge = false;

    static size_t Write(char* data, size_t size, size_t count, void* self);
    static int Progressed(void* self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t);
    void SetDefaults();
    CURLcode Perform(const std::string& address, std::string& page, long& status);
    std::string Explain(CURLcode code, long status) const;
};

namespace {

// More than any site needs between a page's old address and its new one.
constexpr int kMostRedirects = 10;

struct Origin {
    std::string scheme, host, port;
};

// None when the address does not parse or lacks a part. A missing port is filled in from the
// scheme, so https with no port and https with port 443 compare as equal.
std::optional<Origin> OriginOf(const std::string& address) {
    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<Origin> origin;
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK) {
        Origin parts;
        bool complete = true;
        for (auto [part, text] :
             {std::pair{CURLUPART_SCHEME, &parts.scheme}, std::pair{CURLUPART_HOST, &parts.host},
              std::pair{CURLUPART_PORT, &parts.port}}) {
            char* value = nullptr;
            complete = complete && curl_url_get(url, part, &value, CURLU_DEFAULT_PORT) == CURLUE_OK;
            if (value) *text = value;
            curl_free(value);
        }
        for (std::string* text : {&parts.scheme, &parts.host})
            for (char& c : *text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (complete) origin = parts;
    }
    curl_url_cleanup(url);
    return origin;
}

// Why a redirect from one address to another is not followed, or empty when it may be: a page of the site
// asked for stays on that site, and one read over https is never read over http.
std::string RefusalOfRedirect(const std::string& from, const std::string& to) {
    const std::optional<Origin> a = OriginOf(from), b = OriginOf(to);
    const std::string sent = "the server sent the page on to " + to;
    if (!a || !b) return sent + ", which is not a web address; it was not followed";
    if (a->scheme == "https" && b->scheme != "https")
        return sent + ", without encryption; it was not followed";
    const bool sameSite = a->scheme == b->scheme && a->host == b->host && a->port == b->port;
    // Ports are not compared here, as they normally differ: http on 80 to https on 443 fails
    // sameSite but passes by this rule.
    const bool madeSecure = a->scheme == "http" && b->scheme == "https" && a->host == b->host;
    if (!sameSite && !madeSecure) return sent + ", another site; it was not followed";
    return {};
}

// libcurl's global set-up is not safe to race with the first handles of other threads.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

size_t PageFetcher::Impl::Write(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    const size_t bytes = size * count;
    // libcurl hands over decoded data, so the limit bounds the unpacked size, not the bytes sent.
    // Checking before the append keeps body from growing past kLargestPage.
    if (impl->body->size() + bytes > kLargestPage) {
        impl->tooLarge = true;
        return 0;  // anything but bytes makes libcurl give the transfer up
    }
    impl->body->append(data, bytes);
    return bytes;
}

int PageFetcher::Impl::Progressed(void* self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    const auto* impl = static_cast<Impl*>(self);
    if (!impl->progress) return 0;
    // Anything but 0 makes libcurl give the transfer up.
    return impl->progress(static_cast<uint64_t>(std::max<curl_off_t>(received, 0))) ? 0 : 1;
}

void PageFetcher::Impl::SetDefaults() {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // the fetcher runs on worker threads
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one at a time, so that each can be checked against the site asked for.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // every encoding this libcurl can decode
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Penwick");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::Progressed);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

std::string PageFetcher::Impl::Explain(CURLcode code, long status) const {
    if (code == CURLE_OK) return "the server answered " + std::to_string(status);
    // Tested before the libcurl message, which would speak of a failed write. The shift turns
    // bytes into MB: 64 << 20 gives 64.
    if (tooLarge) return "the page is larger than " + std::to_string(kLargestPage >> 20) + " MB";
    if (code == CURLE_ABORTED_BY_CALLBACK) return "cancelled";
    if (!redirectRefusal.empty()) return redirectRefusal;
    return errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
}

CURLcode PageFetcher::Impl::Perform(const std::string& address, std::string& page, long& status) {
    // Fetch calls this again for a redirect: without the clearing, the redirect's own body would
    // stand in front of the page, and an old tooLarge or message could explain a new failure.
    page.clear();
    body = &page;
    tooLarge = false;
    errorBuffer[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    const CURLcode code = curl_easy_perform(curl);
    long connects = 0;
    status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    // libcurl counts the connections of the last transfer alone, so a reused one adds 0: three
    // pages over one connection add 1, 0 and 0.
    connections += connects;
    return code;
}

PageFetcher::PageFetcher() : mImpl(std::make_unique<Impl>()) {
    InitialiseCurlOnce();
    mImpl->curl = curl_easy_init();
    mImpl->SetDefaults();
    SetTimeout(kDefaultTimeout);
}

PageFetcher::~PageFetcher() {
    curl_easy_cleanup(mImpl->curl);
}

void PageFetcher::SetTimeout(std::chrono::milliseconds perPage) {
    curl_easy_setopt(mImpl->curl, CURLOPT_TIMEOUT_MS, static_cast<long>(perPage.count()));
    curl_easy_setopt(mImpl->curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(perPage.count()));
}

void PageFetcher::SetCaFile(const std::string& file) {
    curl_easy_setopt(mImpl->curl, CURLOPT_CAINFO, file.c_str());
}

void PageFetcher::SetProgress(Progress progress) {
    mImpl->progress = std::move(progress);
}

const std::string& PageFetcher::LastError() const {
    return mImpl->lastError;
}

long PageFetcher::ConnectionsMade() const {
    return mImpl->connections;
}

bool PageFetcher::Fetch(const std::string& address, std::string& body) {
    Impl& impl = *mImpl;
    impl.redirectRefusal.clear();
    std::string current = address;
    CURLcode code = CURLE_OK;
    long status = 0;
    for (int redirects = 0;; ++redirects) {
        code = impl.Perform(current, body, status);
        char* next = nullptr;
        // A 3xx answer without a redirect address, such as 304, ends the loop too and is reported
        // by its status.
        if (code != CURLE_OK || status < 300 || status > 399 ||
            curl_easy_getinfo(impl.curl, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
            break;
        // Copied because next belongs to the handle and does not outlast the following transfer.
        const std::string target = next;
        // Checked against the previous hop, which is enough to hold the chain to the first host,
        // since an accepted hop keeps the host.
        impl.redirectRefusal = RefusalOfRedirect(current, target);
        // With redirects at 10, ten have been followed and eleven requests made, so this eleventh
        // redirect is refused.
        if (impl.redirectRefusal.empty() && redirects == kMostRedirects)
            impl.redirectRefusal = "the server sent the page on more than " + std::to_string(kMostRedirects) +
                                   " times; the last address was " + target;
        if (!impl.redirectRefusal.empty()) {
            // The transfer itself succeeded; without an error code Explain would report the status
            // and not the refusal.
            code = CURLE_TOO_MANY_REDIRECTS;
            break;
        }
        current = target;
    }
    impl.body = nullptr;
    // Error pages come with a body; reading it rather than failing early keeps the connection open.
    const bool ok = code == CURLE_OK && status >= 200 && status < 300;
    impl.lastError = ok ? std::string() : impl.Explain(code, status);
    // Drops an error page or a partial download, so a failed fetch hands no text on.
    if (!ok) body.clear();
    return ok;
}

bool PageFetcher::FetchInto(const std::string& address, TextBlock& block) {
    std::string body;
    if (!Fetch(address, body)) {
        block.Clear();
        return false;
    }
    block.LoadFromBytes(std::move(body));
    return true;
}

bool PageFetcher::FetchPage(const std::string& address, std::unique_ptr<TextBlock>& page) {
    auto fresh = std::make_unique<TextBlock>();
    if (!FetchInto(address, *fresh)) return false;
    page = std::move(fresh);
    return true;
}
