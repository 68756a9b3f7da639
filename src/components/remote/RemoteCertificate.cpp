#include "components/remote/RemoteCertificate.h"

#include "components/remote/RemoteDigest.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace {

std::string PinOf(X509* certificate) {
    if (!certificate) return {};
    unsigned char* der = nullptr;
    int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &der);
    if (length <= 0) return {};
    std::string key(reinterpret_cast<char*>(der), length);
    OPENSSL_free(der);
    return "sha256//" + RemoteDigest::Base64(RemoteDigest::Sha256(key));
}

// Runs in place of OpenSSL's own chain check: note the server's certificate, then check it as usual, so
// libcurl's verification settings decide exactly as they would without us.
int RecordAndVerify(X509_STORE_CTX* store, void* pin) {
    *static_cast<std::string*>(pin) = PinOf(X509_STORE_CTX_get0_cert(store));
    return X509_verify_cert(store);
}

}  // namespace

void RemoteCertificate::Watch(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &RemoteCertificate::OnContext);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, this);
}

CURLcode RemoteCertificate::OnContext(CURL*, void* context, void* recorder) {
    auto* self = static_cast<RemoteCertificate*>(recorder);
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), &RecordAndVerify, &self->mPin);
    return CURLE_OK;
}
