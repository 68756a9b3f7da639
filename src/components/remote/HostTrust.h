#pragma once
// Decisions about servers that cannot prove who they are: an SFTP host key not in the known hosts, or
// changed; an FTPS certificate that does not verify. The transfer core asks; the window side answers
// (by asking the user) and remembers.
#include <string>

class HostTrust {
public:
    virtual ~HostTrust() = default;
    // The known_hosts file to check SFTP host keys against and to add accepted keys to.
    virtual std::string KnownHostsFile() const = 0;
    // An SFTP host key that is new (changed = false) or differs from the one known (changed = true).
    // fingerprint is "SHA256:base64". Yes adds it to the known hosts.
    virtual bool AcceptHostKey(const std::string& host, int port, const std::string& fingerprint,
                               bool changed) = 0;
    // An FTPS certificate that does not verify; fingerprint is the SHA-256 of its public key,
    // "sha256//base64", the form libcurl pins. reason is what the verification said.
    virtual bool AcceptCertificate(const std::string& host, int port, const std::string& fingerprint,
                                   const std::string& reason) = 0;
    // A certificate fingerprint accepted before for this server, or empty.
    virtual std::string AcceptedCertificate(const std::string& host, int port) const = 0;
    // The server's certificate now verifies: the one accepted before is no longer trusted, so that a
    // server showing it again is asked about again.
    virtual void ForgetCertificate(const std::string& host, int port) = 0;
};
