#pragma once
// Web servers for the integration tests, on free loopback ports in temporary folders, stopped when the
// object goes. Both print the port the kernel gave them, so no other server can take it in between. A
// missing server program fails loudly (a Failure), never a skip.
#include "ServerProcess.h"

#include <map>
#include <string>

// python3 -m http.server, speaking HTTP/1.1 so that a client may keep its connection from one page to
// the next. Serves the files under root.
class HttpServer {
public:
    explicit HttpServer(const std::string& root);
    // "http://127.0.0.1:<port>", without a trailing '/'.
    const std::string& Address() const { return mAddress; }
    // GET requests for path ("/manual/en/a.php") so far.
    int Requests(const std::string& path) const;
    void Stop() { mProcess.Stop(); }

private:
    ServerProcess mProcess{"http"};
    std::string mAddress;
};

// openssl s_server answering every request over TLS with a status page, under a throwaway self-signed
// certificate that nobody vouches for.
class HttpsServer {
public:
    HttpsServer();
    // "https://127.0.0.1:<port>"
    const std::string& Address() const { return mAddress; }

private:
    ServerProcess mProcess{"https"};
    std::string mAddress;
};

// A server that sends the paths in redirects (path -> Location) elsewhere with "302 Found" and answers any
// other path with the page "page at <path>". Over HTTPS with tls, under a self-signed certificate for
// 127.0.0.1 that CertificateFile() holds, to trust it as an authority.
class RedirectServer {
public:
    enum class Scheme { Http, Https };
    explicit RedirectServer(const std::map<std::string, std::string>& redirects,
                            Scheme scheme = Scheme::Http);
    // "http://127.0.0.1:<port>" or "https://…"
    const std::string& Address() const { return mAddress; }
    const std::string& CertificateFile() const { return mCertificate; }
    // GET requests for path so far.
    int Requests(const std::string& path) const;

private:
    ServerProcess mProcess{"redirect"};
    std::string mAddress, mCertificate;
};
