#pragma once
// The known_hosts file SFTP host keys are checked against, in OpenSSH's format. libcurl adds accepted keys
// under the bare host name whatever the port, which would mix up servers sharing a host; so Penwick writes
// accepted keys itself, as OpenSSH does: "[host]:port" for any port but 22. Penwick reads the file itself
// too: libssh2 stops at the first line it cannot parse (a long host name on another port, which Penwick
// writes), silently losing every key after it, and it takes a key of another type for a new host.
#include <string>
#include <string_view>
#include <vector>

class RemoteKnownHosts {
public:
    explicit RemoteKnownHosts(std::string file) : mFile(std::move(file)) {}
    // Makes key (the raw key blob the server sent) the one key known for host and port: lines naming them
    // before are dropped, hashed ones included. Raises a Failure when the file cannot be written.
    void Remember(const std::string& host, int port, std::string_view key) const;
    // The keys (raw blobs) known for host and port, whatever their type, named plainly or hashed. A line
    // that cannot be read is passed over; the lines after it still count.
    std::vector<std::string> KeysFor(const std::string& host, int port) const;

    // "SHA256:base64" without padding, as OpenSSH prints it.
    static std::string Fingerprint(std::string_view key);
    // The key type a blob starts with ("ssh-ed25519"), or empty.
    static std::string TypeName(std::string_view key);
    // "[host]:port", or the bare host for port 22.
    static std::string HostPattern(const std::string& host, int port);

private:
    std::string WithoutHost(const std::string& line, const std::string& pattern) const;
    std::string mFile;
};
