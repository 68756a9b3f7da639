#pragma once
// The libcurl easy handle of one FTP or FTPS session, kept for the session's life so that every request
// reuses the connection (and so the login) the first one made. Each request gets the server's login, security
// and buffer settings; questions about certificates go to HostTrust; a request whose reused connection turns
// out to have dropped is made once more on a new connection, but never one the server answered with a
// refusal: that answer is the outcome, and it is kept to be told in the server's words.
#include "components/remote/HostTrust.h"
#include "components/remote/RemoteCertificate.h"
#include "components/remote/RemoteSession.h"

#include <curl/curl.h>
#include <exception>
#include <functional>
#include <string>

class RemoteConnection {
public:
    using SetUp = std::function<void(CURL*)>;

    RemoteConnection(const ServerAddress& address, const Credentials& credentials, HostTrust& trust,
                     int& logins);
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    void SetCaFile(const std::string& file) { mCaFile = file; }
    // Runs one request; setUp adds what the request is (URL, upload, commands...) and is called again for
    // a repeat, so it must start any state of its own afresh. Raises a Failure when the user refuses the
    // server's certificate; other outcomes are libcurl's code.
    CURLcode Perform(const SetUp& setUp);
    // What went wrong in the last request: the server's refusal ("550 Permission denied") where it sent
    // one, else libcurl's words.
    std::string Cause(CURLcode code) const;
    // FTP: every reply line the server sent during the last request, and the last that refused something
    // (4xx or 5xx; empty when none did).
    const std::string& Replies() const { return mReplies; }
    std::string Refusal() const;
    // Puts the cause of a failure libcurl did not see (a refused command it was told to ignore).
    void Explain(const std::string& cause);
    bool IsConnected() const;
    CURL* Handle() const { return mHandle; }

private:
    struct Attempt {
        CURLcode code;
        bool reused;
    };
    // The control connection libcurl keeps: its socket and local port, together unique while it lives.
    struct Link {
        curl_socket_t socket = CURL_SOCKET_BAD;
        int port = 0;
        bool operator==(const Link&) const = default;
    };
    Attempt PerformOnce(const SetUp& setUp);
    Link CurrentLink() const;
    // Whether the last request left libcurl reading the server's replies one behind; such a connection
    // is closed, to be made again by the next request.
    bool IsOutOfStep(CURLcode code) const;
    void StartAfresh();
    void ApplyServerOptions();
    void ApplyTlsOptions();
    bool AcceptCertificate(CURLcode code);
    // The server's certificate verified where the one accepted before was expected: that one goes.
    void ForgetOutdatedPin();
    // Closes FTPS data connections only once the server has read everything sent on them.
    static int CloseSocket(void* self, curl_socket_t socket);
    static size_t OnReply(char* data, size_t size, size_t count, void* self);

    const ServerAddress& mAddress;
    const Credentials& mCredentials;
    HostTrust& mTrust;
    int& mLogins;
    CURL* mHandle;
    char mError[CURL_ERROR_SIZE] = {};
    std::string mReplies;
    std::string mExplained;  // set by Explain, for the last request only
    std::string mCaFile;
    RemoteCertificate mCertificate;
    std::string mAcceptedPin;   // accepted in this session
    bool mPinOutdated = false;  // the pin known from before did not match: verify as usual instead
    bool mPinForgotten = false;
};
