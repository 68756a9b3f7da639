#include "components/remote/RemoteConnection.h"

#include "components/base/Failure.h"
#include "components/remote/LingeringClose.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <new>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr long kReadBuffer = 512 * 1024;
constexpr long kUploadBuffer = 2 * 1024 * 1024;

// Errors by which a connection that had been sitting in the cache shows it was closed under us.
bool IsDrop(CURLcode code) {
    switch (code) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_SSL_CONNECT_ERROR:
        return true;
    default:
        return false;
    }
}

// libcurl writes what it is not asked to keep (the headers it makes up for FTP requests without a
// body, among others) to standard output.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

bool IsReplyCode(const std::string& line, const char* firsts) {
    return line.size() >= 3 && line[0] != '\0' && std::strchr(firsts, line[0]) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2]));
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

RemoteConnection::RemoteConnection(const ServerAddress& address, const Credentials& credentials,
                                   HostTrust& trust, int& logins)
    : mAddress(address), mCredentials(credentials), mTrust(trust), mLogins(logins),
      mHandle(curl_easy_init()) {
    if (!mHandle) throw Failure("Cannot start a connection to " + address.Display() + ".");
}

RemoteConnection::~RemoteConnection() {
    curl_easy_cleanup(mHandle);
}

CURLcode RemoteConnection::Perform(const SetUp& setUp) {
    mAddress.RefuseControlCharacters();  // before a byte of the login goes out
    bool repeated = false;
    bool askedAboutCertificate = false;
    for (;;) {
        Attempt attempt = PerformOnce(setUp);
        if (IsOutOfStep(attempt.code)) StartAfresh();
        if (attempt.code == CURLE_OK) {
            ForgetOutdatedPin();
            return attempt.code;
        }
        if (!askedAboutCertificate && AcceptCertificate(attempt.code)) {
            askedAboutCertificate = attempt.code == CURLE_PEER_FAILED_VERIFICATION;
            continue;
        }
        // A server that answered has not dropped the connection, whatever libcurl made of the answer;
        // "421" is how servers say they are closing it.
        std::string refusal = Refusal();
        bool closing = refusal.compare(0, 3, "421") == 0;
        bool answered = !refusal.empty() && !closing;
        if (!repeated && attempt.reused && !answered && (closing || IsDrop(attempt.code))) {
            repeated = true;
            continue;
        }
        return attempt.code;
    }
}

RemoteConnection::Attempt RemoteConnection::PerformOnce(const SetUp& setUp) {
    Link before = CurrentLink();
    // Resetting options keeps the connection cache: the next request still reuses the login.
    curl_easy_reset(mHandle);
    ApplyServerOptions();
    setUp(mHandle);
    mError[0] = '\0';
    mReplies.clear();
    mExplained.clear();
    mCertificate.Forget();
    CURLcode code = curl_easy_perform(mHandle);
    // libcurl counts FTP data connections among the ones it made, so a new login shows as a different
    // control connection kept after the request.
    Link after = CurrentLink();
    if (after.socket != CURL_SOCKET_BAD && !(after == before)) ++mLogins;
    return {code, before.socket != CURL_SOCKET_BAD};
}

bool RemoteConnection::IsOutOfStep(CURLcode code) const {
    // An FTPS server that refuses a STOR drops the data connection it had offered before libcurl's TLS
    // handshake on it is done; libcurl takes that for a failed EPSV and sends PASV, so the refusal is read
    // as PASV's answer and every later reply as the answer to the command before.
    return code == CURLE_FTP_WEIRD_PASV_REPLY && !Refusal().empty();
}

void RemoteConnection::StartAfresh() {
    CURL* fresh = curl_easy_init();
    if (!fresh) return;
    curl_easy_cleanup(mHandle);
    mHandle = fresh;
}

RemoteConnection::Link RemoteConnection::CurrentLink() const {
    Link link;
    if (curl_easy_getinfo(mHandle, CURLINFO_ACTIVESOCKET, &link.socket) != CURLE_OK) return {};
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (link.socket == CURL_SOCKET_BAD ||
        ::getsockname(link.socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return {};
    // A new connection may get the number of the old one's socket, but not its local port as well.
    if (local.ss_family == AF_INET) link.port = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6) link.port = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    return link;
}

int RemoteConnection::CloseSocket(void* self, curl_socket_t socket) {
    const auto* connection = static_cast<RemoteConnection*>(self);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int port = 0;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        if (peer.ss_family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
        if (peer.ss_family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port);
    }
    // Data connections go to the port the server opened for them, never to the one logged in on.
    const bool data = port != 0 && port != connection->mAddress.EffectivePort();
    if (!data) return ::close(socket);
    return LingeringClose::Close(socket, std::chrono::seconds(10));
}

size_t RemoteConnection::OnReply(char* data, size_t size, size_t count, void* self) {
    auto* connection = static_cast<RemoteConnection*>(self);
    // A long listing or banner has no reason to fill memory.
    if (connection->mReplies.size() < 64 * 1024) {
        try {
            connection->mReplies.append(data, size * count);
        } catch (const std::bad_alloc&) {
        }
    }
    return size * count;
}

std::string RemoteConnection::Refusal() const {
    std::string last;
    size_t start = 0;
    for (size_t end; (end = mReplies.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = Trimmed(mReplies.substr(start, end - start));
        if (IsReplyCode(line, "45")) last = line;
    }
    return last;
}

void RemoteConnection::Explain(const std::string& cause) {
    mExplained = cause;
}

void RemoteConnection::ApplyServerOptions() {
    CURL* h = mHandle;
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, mError);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Discard);
    // FTP replies come as headers: kept, so that failures can be told in the server's own words.
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &RemoteConnection::OnReply);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    if (!mAddress.user.empty()) curl_easy_setopt(h, CURLOPT_USERNAME, mAddress.user.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that stalls for a minute is given up rather than left hanging for ever.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 0L);
    curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, 300L);
    // The largest buffers libcurl takes: fewer, larger reads and writes on a fast link.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReadBuffer);
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBuffer);
    curl_easy_setopt(h, CURLOPT_PASSWORD, mCredentials.password.c_str());
    // Every command names the full path: the server's current folder never changes, so quote commands
    // and transfers read paths the same way.
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    if (mAddress.protocol == Protocol::Ftps) ApplyTlsOptions();
}

void RemoteConnection::ApplyTlsOptions() {
    CURL* h = mHandle;
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // TLS 1.3 servers send session tickets on each data connection, which an upload never reads.
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &RemoteConnection::CloseSocket);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
    mCertificate.Watch(h);
    std::string pin = mAcceptedPin;
    if (pin.empty() && !mPinOutdated)
        pin = mTrust.AcceptedCertificate(mAddress.host, mAddress.EffectivePort());
    if (!pin.empty()) {
        // The user vouched for this key: the pin authenticates the server in place of a CA.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, pin.c_str());
        return;
    }
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!mCaFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, mCaFile.c_str());
}

bool RemoteConnection::AcceptCertificate(CURLcode code) {
    if (mAddress.protocol != Protocol::Ftps) return false;
    if (code == CURLE_SSL_PINNEDPUBKEYNOTMATCH && mAcceptedPin.empty() && !mPinOutdated) {
        // The certificate accepted before is gone: perhaps the server now has one that verifies.
        mPinOutdated = true;
        return true;
    }
    std::string pin = mCertificate.LastPin();
    if (code != CURLE_PEER_FAILED_VERIFICATION || pin.empty()) return false;
    std::string reason = Trimmed(mError);
    std::string accepted =
        mPinOutdated ? mTrust.AcceptedCertificate(mAddress.host, mAddress.EffectivePort()) : "";
    if (!mTrust.AcceptCertificate(mAddress.host, mAddress.EffectivePort(), pin, reason, accepted))
        throw Failure("The certificate of " + mAddress.Display() +
                      (accepted.empty() ? " could not be verified (" + reason + ")" : " has changed") +
                      "; not connected.");
    mAcceptedPin = pin;
    return true;
}

void RemoteConnection::ForgetOutdatedPin() {
    // Without a pin of this session, a connection after the remembered pin failed was verified by a CA.
    if (!mPinOutdated || !mAcceptedPin.empty() || mPinForgotten) return;
    mTrust.ForgetCertificate(mAddress.host, mAddress.EffectivePort());
    mPinForgotten = true;
}

std::string RemoteConnection::Cause(CURLcode code) const {
    if (!mExplained.empty()) return mExplained;
    std::string refusal = Refusal();
    if (!refusal.empty()) return refusal;
    std::string cause = curl_easy_strerror(code);
    std::string said = Trimmed(mError);
    if (!said.empty() && said != cause) cause += " (" + said + ")";
    return cause;
}

bool RemoteConnection::IsConnected() const {
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(mHandle, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD)
        return false;
    pollfd waiting{socket, POLLIN, 0};
    if (::poll(&waiting, 1, 0) == 0) return true;
    if (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    // Something to read on an idle FTP connection: its end, or the server's closing message.
    return false;
}
