#pragma once
// Decisions about servers that cannot prove who they are: an SFTP host key not in the known hosts, or
// changed; an FTPS certificate that does not verify. The transfer core asks; the window side answers
// (by asking the user) and remembers.
#include <string>
#include <vector>

class HostTrust {
public:
    virtual ~HostTrust() = default;
    // The known_hosts file to check SFTP host keys against and to add accepted keys to.
    virtual std::string KnownHostsFile() const = 0;
    // An SFTP host key not among the known hosts; fingerprints are "SHA256:base64". known holds those of
    // the keys known for this host and port before: none for a new server, else the key has changed.
    // Yes makes it the one key known for the server.
    virtual bool AcceptHostKey(const std::string& host, int port, const std::string& fingerprint,
                               const std::vector<std::string>& known) = 0;
    // An FTPS certificate that does not verify; fingerprint is the SHA-256 of its public key,
    // "sha256//base64", the form libcurl pins. reason is what the verification said. accepted is the
    // fingerprint accepted before for this server, when this certificate replaces it; else empty.
    virtual bool AcceptCertificate(const std::string& host, int port, const std::string& fingerprint,
                                   const std::string& reason, const std::string& accepted) = 0;
    // A certificate fingerprint accepted before for this server, or empty.
    virtual std::string AcceptedCertificate(const std::string& host, int port) const = 0;
    // The server's certificate now verifies: the one accepted before is no longer trusted, so that a
    // server showing it again is asked about again.
    virtual void ForgetCertificate(const std::string& host, int port) = 0;
};
