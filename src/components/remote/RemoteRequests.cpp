#include "components/remote/RemoteRequests.h"
#include "components/text/MemoryAdvice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <utility>

namespace {

struct ProgressState {
    const TransferProgress* progress;
    bool upload;
    std::exception_ptr* error;
};

// Nothing may be thrown through libcurl: an exception from the progress function ends the transfer and
// is raised again once libcurl is done.
int OnProgress(void* state, curl_off_t downTotal, curl_off_t downDone, curl_off_t upTotal,
               curl_off_t upDone) {
    auto* p = static_cast<ProgressState*>(state);
    uint64_t done = p->upload ? upDone : downDone, total = p->upload ? upTotal : downTotal;
    try {
        return (*p->progress)(done, total) ? 0 : 1;
    } catch (...) {
        *p->error = std::current_exception();
        return 1;
    }
}

void WatchProgress(CURL* h, ProgressState& state) {
    if (!*state.progress) return;
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
}

struct Sink {
    CURL* handle;
    std::string* bytes;
    uint64_t limit;
    RemoteRequests::FetchEnd* end;
};

size_t OnData(char* data, size_t size, size_t count, void* sink) {
    auto* s = static_cast<Sink*>(sink);
    const size_t length = size * count;
    // A server may send without end, whatever size it said: past the limit nothing more is taken.
    if (length > s->limit - std::min<uint64_t>(s->limit, s->bytes->size())) {
        *s->end = RemoteRequests::FetchEnd::PastLimit;
        return 0;  // libcurl ends the transfer with a write error
    }
    try {
        if (s->bytes->empty() && s->bytes->capacity() < (1u << 20)) {
            // The size is known once the transfer starts: grow the buffer once, not step by step.
            curl_off_t told = -1;
            curl_easy_getinfo(s->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &told);
            if (told > 0) {
                s->bytes->reserve(
                    static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(told), s->limit)));
                PreferHugePages(s->bytes->data(), s->bytes->capacity());
            }
        }
        s->bytes->append(data, length);
    } catch (const std::bad_alloc&) {
        *s->end = RemoteRequests::FetchEnd::OutOfMemory;
        return 0;
    }
    return length;
}

struct PieceSink {
    const std::function<bool(std::string_view)>* take;
    std::exception_ptr* error;
};

size_t OnPiece(char* data, size_t size, size_t count, void* sink) {
    auto* s = static_cast<PieceSink*>(sink);
    try {
        return (*s->take)(std::string_view(data, size * count)) ? size * count : 0;
    } catch (...) {
        *s->error = std::current_exception();
        return 0;
    }
}

struct Source {
    std::string_view bytes;
    size_t sent = 0;
};

size_t OnRead(char* buffer, size_t size, size_t count, void* source) {
    auto* s = static_cast<Source*>(source);
    size_t length = std::min(size * count, s->bytes.size() - s->sent);
    std::copy_n(s->bytes.data() + s->sent, length, buffer);
    s->sent += length;
    return length;
}

struct CurlList {
    curl_slist* list = nullptr;
    ~CurlList() { curl_slist_free_all(list); }
};

struct ListingSink {
    std::vector<RemoteListedEntry>* entries;
    int64_t now;
};

long OnFtpEntry(const void* info, void* sink, int) {
    auto* s = static_cast<ListingSink*>(sink);
    try {
        s->entries->push_back(RemoteListing::FromCurl(*static_cast<const curl_fileinfo*>(info), s->now));
    } catch (const std::bad_alloc&) {
        return CURL_CHUNK_BGN_FUNC_FAIL;
    }
    return CURL_CHUNK_BGN_FUNC_SKIP;  // list only; fetch nothing
}

// The first FTP reply that refuses something (4xx, 5xx), without its line break; empty when none did.
std::string FirstRefusal(const std::string& replies) {
    size_t start = 0;
    for (size_t end; (end = replies.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = replies.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 3 && (line[0] == '4' || line[0] == '5') &&
            std::isdigit(static_cast<unsigned char>(line[1])) &&
            std::isdigit(static_cast<unsigned char>(line[2])))
            return line;
    }
    return {};
}

}  // namespace

void RemoteRequests::RaiseCallbackError() {
    if (mCallbackError) std::rethrow_exception(std::exchange(mCallbackError, nullptr));
}

CURLcode RemoteRequests::Touch(const std::string& folder) {
    std::string url = FolderUrl(folder);
    return mConnection.Perform([&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    });
}

CURLcode RemoteRequests::Probe(const std::string& path, RemoteStat& stat, bool& sizeKnown) {
    std::string url = mAddress.UrlFor(path);
    CURLcode code = mConnection.Perform([&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_FILETIME, 1L);
    });
    stat = RemoteStat{};
    sizeKnown = false;
    if (code != CURLE_OK) return code;
    curl_off_t size = -1, time = -1;
    curl_easy_getinfo(mConnection.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    curl_easy_getinfo(mConnection.Handle(), CURLINFO_FILETIME_T, &time);
    stat.exists = true;
    // libcurl tells no size for an empty SFTP file, nor for one it opened but could no longer find by name.
    sizeKnown = size > 0;
    stat.size = sizeKnown ? static_cast<uint64_t>(size) : 0;
    stat.modified = time;
    return code;
}

CURLcode RemoteRequests::Fetch(const std::string& path, std::string& bytes, const TransferProgress& progress,
                               uint64_t sizeHint, uint64_t limit, FetchEnd& end) {
    std::string url = mAddress.UrlFor(path);
    Sink sink{nullptr, &bytes, limit, &end};
    ProgressState state{&progress, false, &mCallbackError};
    mCallbackError = nullptr;
    return mConnection.Perform([&](CURL* h) {
        bytes.clear();
        end = FetchEnd::Whole;
        if (sizeHint > 0) {
            bytes.reserve(static_cast<size_t>(std::min(sizeHint, limit)));
            PreferHugePages(bytes.data(), bytes.capacity());
        }
        sink.handle = h;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnData);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        WatchProgress(h, state);
    });
}

CURLcode RemoteRequests::FetchFrom(const std::string& path, uint64_t offset,
                                   const std::function<bool(std::string_view)>& take,
                                   const TransferProgress& progress) {
    std::string url = mAddress.UrlFor(path);
    // A request made again goes on after the bytes already taken.
    uint64_t taken = 0;
    const std::function<bool(std::string_view)> counted = [&](std::string_view piece) {
        taken += piece.size();
        return take(piece);
    };
    PieceSink sink{&counted, &mCallbackError};
    ProgressState state{&progress, false, &mCallbackError};
    mCallbackError = nullptr;
    return mConnection.Perform([&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset + taken));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnPiece);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        WatchProgress(h, state);
    });
}

CURLcode RemoteRequests::Send(const std::string& path, std::string_view bytes,
                              const TransferProgress& progress) {
    std::string url = mAddress.UrlFor(path);
    Source source{bytes};
    ProgressState state{&progress, true, &mCallbackError};
    mCallbackError = nullptr;
    return mConnection.Perform([&](CURL* h) {
        source.sent = 0;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &OnRead);
        curl_easy_setopt(h, CURLOPT_READDATA, &source);
        WatchProgress(h, state);
    });
}

CURLcode RemoteRequests::ProbeWrite(const std::string& path) {
    std::string url = mAddress.UrlFor(path);
    Source source{{}};
    return mConnection.Perform([&](CURL* h) {
        source.sent = 0;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_APPEND, 1L);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &OnRead);
        curl_easy_setopt(h, CURLOPT_READDATA, &source);
    });
}

CURLcode RemoteRequests::Run(const std::vector<std::string>& commands) {
    std::string url = FolderUrl("/");
    // libcurl drops an FTP connection after any refused command: commands go marked as allowed to fail
    // ("*"), and the server's replies tell whether one did.
    CurlList list;
    for (const std::string& command : commands)
        list.list = curl_slist_append(list.list, ("*" + command).c_str());
    CURLcode code = mConnection.Perform([&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_QUOTE, list.list);
    });
    if (code != CURLE_OK) return code;
    // The first refusal is the one that counts: the commands after it fail because of it.
    std::string refusal = FirstRefusal(mConnection.Replies());
    if (refusal.empty()) return CURLE_OK;
    mConnection.Explain(refusal);
    return CURLE_QUOTE_ERROR;
}

CURLcode RemoteRequests::ListFolder(const std::string& folder, std::vector<RemoteListedEntry>& entries,
                                    const TransferProgress& progress) {
    if (mHiddenFiles == HiddenFiles::Refused) return ListFtp(folder, "LIST", entries, progress);
    // "LIST -a" shows files whose names start with a dot (.htaccess) on servers that hide them otherwise;
    // servers that refuse the option get a plain LIST from then on.
    CURLcode code = ListFtp(folder, "LIST -a", entries, progress);
    bool listed = code == CURLE_OK || code == CURLE_REMOTE_FILE_NOT_FOUND;
    if (listed) mHiddenFiles = HiddenFiles::Listed;
    if (listed || mHiddenFiles == HiddenFiles::Listed || code != CURLE_FTP_COULDNT_RETR_FILE) return code;
    code = ListFtp(folder, "LIST", entries, progress);
    if (code == CURLE_OK || code == CURLE_REMOTE_FILE_NOT_FOUND) mHiddenFiles = HiddenFiles::Refused;
    return code;
}

CURLcode RemoteRequests::ListFtp(const std::string& folder, const char* command,
                                 std::vector<RemoteListedEntry>& entries, const TransferProgress& progress) {
    // libcurl lists "folder/*" itself and hands over each entry, read from the server's listing, to the
    // chunk callback; a folder URL must keep its slash before the pattern, the root's too.
    std::string url = FolderUrl(folder);
    if (url.back() != '/') url += '/';
    url += '*';
    ListingSink sink{&entries, static_cast<int64_t>(std::time(nullptr))};
    ProgressState state{&progress, false, &mCallbackError};
    mCallbackError = nullptr;
    return mConnection.Perform([&](CURL* h) {
        entries.clear();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_WILDCARDMATCH, 1L);
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, command);
        curl_easy_setopt(h, CURLOPT_CHUNK_BGN_FUNCTION, &OnFtpEntry);
        curl_easy_setopt(h, CURLOPT_CHUNK_DATA, &sink);
        WatchProgress(h, state);
    });
}

std::string RemoteRequests::FolderUrl(const std::string& folder) const {
    std::string url = mAddress.UrlFor(folder);
    // A trailing slash is what tells libcurl it is a folder; "%2F" alone is the FTP root and reads as "/".
    if (url.back() != '/' && !(url.size() >= 3 && url.compare(url.size() - 3, 3, "%2F") == 0)) url += '/';
    return url;
}

std::string RemoteRequests::Argument(const std::string& path) const {
    // A line break would end the command and start another: UrlFor refuses such names. FTP takes the rest
    // of the line as the name.
    mAddress.UrlFor(path);
    return path;
}

std::vector<std::string> RemoteRequests::RenameCommands(const std::string& from,
                                                        const std::string& to) const {
    return {"RNFR " + Argument(from), "RNTO " + Argument(to)};
}

std::string RemoteRequests::DeleteCommand(const std::string& path) const {
    return "DELE " + Argument(path);
}

std::string RemoteRequests::MakeFolderCommand(const std::string& folder) const {
    return "MKD " + Argument(folder);
}

std::string RemoteRequests::RemoveFolderCommand(const std::string& folder) const {
    return "RMD " + Argument(folder);
}

std::string RemoteRequests::ChmodCommand(const std::string& path, int permissions) const {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", permissions & 07777);
    return "SITE CHMOD " + std::string(octal) + " " + Argument(path);
}

std::string RemoteRequests::FolderCommand(const std::string& folder) const {
    // Changing folder is harmless: every other command names its path in full.
    return "CWD " + Argument(folder);
}
