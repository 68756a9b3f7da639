#include "components/web/PageFetcher.h"

#include "components/text/TextBlock.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

struct PageFetcher::Impl {
    CURL* curl = nullptr;
    std::string* body = nullptr;
    Progress progress;
    std::string lastError;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    long connections = 0;
    bool tooLarge = false;

    static size_t Write(char* data, size_t size, size_t count, void* self);
    static int Progressed(void* self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t);
    void SetDefaults();
    std::string Explain(CURLcode code, long status) const;
};

namespace {
// libcurl's global set-up is not safe to race with the first handles of other threads.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

size_t PageFetcher::Impl::Write(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    const size_t bytes = size * count;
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
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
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
    if (tooLarge) return "the page is larger than " + std::to_string(kLargestPage >> 20) + " MB";
    if (code == CURLE_ABORTED_BY_CALLBACK) return "cancelled";
    return errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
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
    impl.body = &body;
    impl.tooLarge = false;
    impl.errorBuffer[0] = '\0';
    curl_easy_setopt(impl.curl, CURLOPT_URL, address.c_str());
    const CURLcode code = curl_easy_perform(impl.curl);
    long status = 0, connects = 0;
    curl_easy_getinfo(impl.curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(impl.curl, CURLINFO_NUM_CONNECTS, &connects);
    impl.connections += connects;
    impl.body = nullptr;
    // Error pages come with a body; reading it rather than failing early keeps the connection open.
    const bool ok = code == CURLE_OK && status >= 200 && status < 300;
    impl.lastError = ok ? std::string() : impl.Explain(code, status);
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
