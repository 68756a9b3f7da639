#pragma once
// Remembers the public key of the certificate a TLS handshake was shown, so that a certificate that does
// not verify can be put to the user from the failed connection itself. A second, unverified connection
// would have to log in, and so hand the password to a server nobody has vouched for yet.
#include <curl/curl.h>
#include <string>

class RemoteCertificate {
public:
    // Installs the recorder for every TLS handshake of handle: call before each transfer.
    void Watch(CURL* handle);
    // "sha256//base64" of the public key of the last server certificate seen, or empty.
    const std::string& LastPin() const { return mPin; }
    void Forget() { mPin.clear(); }

private:
    static CURLcode OnContext(CURL* handle, void* context, void* recorder);
    std::string mPin;
};
