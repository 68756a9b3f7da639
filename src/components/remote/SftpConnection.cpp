/*
 * Opens, checks and closes one SSH connection with an SFTP channel through libssh2. Open runs the
 * steps in a fixed order: socket, algorithm choice, key exchange, host key, login, SFTP start. A
 * step that fails throws, and Open then releases whatever was already set up. The socket, the SSH
 * session and the SFTP handle are the shared state: Close gives them back in reverse order and
 * resets them, so Open can start afresh. Errors from libssh2 pass through LastError, which tells a
 * lost connection from a refusal by the server.
 */
#include "components/remote/SftpConnection.h"

#include "components/base/Failure.h"
#include "components/remote/RemoteKnownHosts.h"
#include "components/remote/SftpPosixRename.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libssh2.h>
#include <libssh2_sftp.h>
#include <netdb.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Counted for each address tried, not for the whole attempt: a host with two silent addresses
// takes up to a minute, and the name lookup comes on top.
constexpr int kConnectTimeoutMs = 30 * 1000;
// A step that hears nothing for a minute is given up rather than left hanging for ever.
constexpr long kStallTimeoutMs = 60 * 1000;

// Ties libssh2's process-wide initialisation to the construction of an object, so that a static
// one can run it.
struct Libssh2 {
    Libssh2() { libssh2_init(0); }
};

// True for codes that mean the connection itself is gone or silent, as opposed to a request the
// server turned down. LastError passes the answer on as the last field of SftpError.
bool IsDrop(int code) {
    switch (code) {
    case LIBSSH2_ERROR_SOCKET_SEND:
    case LIBSSH2_ERROR_SOCKET_RECV:
    case LIBSSH2_ERROR_SOCKET_DISCONNECT:
    case LIBSSH2_ERROR_SOCKET_TIMEOUT:
    case LIBSSH2_ERROR_TIMEOUT:
    case LIBSSH2_ERROR_CHANNEL_CLOSED:
    case LIBSSH2_ERROR_CHANNEL_EOF_SENT:
    case LIBSSH2_ERROR_CHANNEL_FAILURE:
    case LIBSSH2_ERROR_BANNER_RECV:
    // This code also comes when the two sides share no algorithm; Handshake looks into that case
    // before it reports a drop.
    case LIBSSH2_ERROR_KEX_FAILURE:
        return true;
    default:
        return false;
    }
}

std::string StatusWords(unsigned long status) {
    switch (status) {
    case LIBSSH2_FX_EOF:
        return "end of file";
    case LIBSSH2_FX_NO_SUCH_FILE:
        return "no such file";
    case LIBSSH2_FX_PERMISSION_DENIED:
        return "permission denied";
    // SFTP servers use this status for many different causes, so the words stay general.
    case LIBSSH2_FX_FAILURE:
        return "the server refused the request";
    case LIBSSH2_FX_BAD_MESSAGE:
        return "the server did not understand the request";
    case LIBSSH2_FX_OP_UNSUPPORTED:
        return "the server does not support this";
    case LIBSSH2_FX_FILE_ALREADY_EXISTS:
        return "the file already exists";
    case LIBSSH2_FX_WRITE_PROTECT:
        return "the server's disk is write-protected";
    case LIBSSH2_FX_NO_SPACE_ON_FILESYSTEM:
        return "no space left on the server";
    case LIBSSH2_FX_QUOTA_EXCEEDED:
        return "quota exceeded";
    case LIBSSH2_FX_NO_SUCH_PATH:
        return "no such folder";
    // A status without words of its own keeps its number in the message, so that the cause can
    // still be looked up.
    default:
        return "the server refused the request (status " + std::to_string(status) + ")";
    }
}

// keyboard-interactive: every prompt the server asks is answered with the password (servers ask one,
// "Password:"); nothing else is known to answer with.
void AnswerPrompts(const char*, int, const char*, int, int count, const LIBSSH2_USERAUTH_KBDINT_PROMPT*,
                   LIBSSH2_USERAUTH_KBDINT_RESPONSE* responses, void** abstract) {
    // libssh2 hands over the address of the session's abstract pointer, which Open set to the
    // password; one dereference gets back to it. The callback has no other way to reach the
    // connection's data.
    const SecretText& password = *static_cast<const SecretText*>(*abstract);
    for (int i = 0; i < count; ++i) {
        // libssh2 frees the answers with free().
        responses[i].text = static_cast<char*>(std::malloc(password.size() + 1));
        // Without memory for an answer the length must be 0 as well, so that it claims no bytes
        // behind the null pointer. The other prompts are still answered.
        if (!responses[i].text) {
            responses[i].length = 0;
            continue;
        }
        // The closing NUL is copied but not counted: a password of 8 bytes takes 9 bytes of memory
        // and is sent with length 8.
        std::memcpy(responses[i].text, password.c_str(), password.size() + 1);
        responses[i].length = static_cast<unsigned int>(password.size());
    }
}

// The algorithms OpenSSH still offers by default, less its SHA-1 MACs: so no SHA-1 key exchange or host
// key signature (ssh-rsa), no CBC cipher, no SHA-1 or MD5 MAC. Host key certificates are left out too:
// known hosts hold plain keys.
struct MethodPreference {
    // One of libssh2's LIBSSH2_METHOD_ constants: the kind of algorithm that the names belong to.
    int method;
    // Comma-separated, in order of preference. In SSH the client's order decides, so the first
    // name that the server also has is used.
    const char* names;
};
// PreferSafeMethods limits our offer to this table and IsSafe judges a server's choice by it, so a
// change here affects both. CS and SC are the two directions, client to server and back; keep
// their lists alike. Kinds that are not listed stay at libssh2's own preferences.
constexpr MethodPreference kSafeMethods[] = {
    {LIBSSH2_METHOD_KEX,
     "sntrup761x25519-sha512,sntrup761x25519-sha512@openssh.com,curve25519-sha256,curve25519-sha256@libssh."
     "org,"
     "ecdh-sha2-nistp256,ecdh-sha2-nistp384,ecdh-sha2-nistp521,diffie-hellman-group-exchange-sha256,"
     "diffie-hellman-group16-sha512,diffie-hellman-group18-sha512,diffie-hellman-group14-sha256"},
    {LIBSSH2_METHOD_HOSTKEY,
     "ssh-ed25519,ecdsa-sha2-nistp256,ecdsa-sha2-nistp384,ecdsa-sha2-nistp521,rsa-sha2-512,rsa-sha2-256"},
    {LIBSSH2_METHOD_CRYPT_CS,
     "chacha20-poly1305@openssh.com,aes128-ctr,aes192-ctr,aes256-ctr,aes128-gcm@openssh.com,"
     "aes256-gcm@openssh.com"},
    {LIBSSH2_METHOD_CRYPT_SC,
     "chacha20-poly1305@openssh.com,aes128-ctr,aes192-ctr,aes256-ctr,aes128-gcm@openssh.com,"
     "aes256-gcm@openssh.com"},
    {LIBSSH2_METHOD_MAC_CS,
     "umac-64-etm@openssh.com,umac-128-etm@openssh.com,hmac-sha2-256-etm@openssh.com,"
     "hmac-sha2-512-etm@openssh.com,umac-64@openssh.com,umac-128@openssh.com,hmac-sha2-256,hmac-sha2-512"},
    {LIBSSH2_METHOD_MAC_SC,
     "umac-64-etm@openssh.com,umac-128-etm@openssh.com,hmac-sha2-256-etm@openssh.com,"
     "hmac-sha2-512-etm@openssh.com,umac-64@openssh.com,umac-128@openssh.com,hmac-sha2-256,hmac-sha2-512"},
};

bool IsSafe(int method, const std::string& name) {
    for (const MethodPreference& preference : kSafeMethods) {
        if (preference.method != method) continue;
        std::stringstream list(preference.names);
        for (std::string safe; std::getline(list, safe, ',');)
            if (safe == name) return true;
    }
    return false;
}

// names, in their order, less those this libssh2 does not know.
std::string Supported(LIBSSH2_SESSION* session, int method, const std::string& names) {
    const char** known = nullptr;
    // On an error the count is negative and known stays null; std::max then makes the range below
    // empty, and the result is an empty string. With "a,b,c" wanted and b unknown to the library,
    // the result is "a,c".
    int count = libssh2_session_supported_algs(session, method, &known);
    std::string kept;
    std::stringstream list(names);
    for (std::string name; std::getline(list, name, ',');)
        if (std::any_of(known, known + std::max(count, 0), [&](const char* k) { return name == k; }))
            kept += (kept.empty() ? "" : ",") + name;
    // The array belongs to the caller, but the names in it belong to libssh2, so the array alone
    // is freed.
    if (known) libssh2_free(session, known);
    return kept;
}

}  // namespace

// Nothing is connected yet; that is left to Open.
SftpConnection::SftpConnection(const ServerAddress& address, const Credentials& credentials, HostTrust& trust,
                               int& logins)
    : mAddress(address), mCredentials(credentials), mTrust(trust), mLogins(logins) {
    // A function's static object is built once, on the first call and under a lock, so libssh2 is
    // initialised a single time however many connections are made.
    static Libssh2 initialised;
}

SftpConnection::~SftpConnection() {
    Close();
}

// The result does not tell success from failure: true means that the existing connection was still
// good, false that a new one was made and logged in. Failures are thrown.
bool SftpConnection::Open() {
    if (mSftp && IsConnected()) return true;
    mAddress.RefuseControlCharacters();  // before a byte of the login goes out
    // Remains of a dropped connection are released here, before the members that hold them are
    // overwritten.
    Close();
    try {
        mSocket = ConnectSocket();
        // The abstract pointer carries the password to the keyboard-interactive answer.
        mSession = libssh2_session_init_ex(nullptr, nullptr, nullptr,
                                           const_cast<SecretText*>(&mCredentials.password));
        if (!mSession) throw SftpError{"cannot start an SSH session", 0, false};
        // In blocking mode a libssh2 call returns when it is done or has failed, so no caller has
        // to deal with LIBSSH2_ERROR_EAGAIN; the timeout below ends the waiting.
        libssh2_session_set_blocking(mSession, 1);
        libssh2_session_set_timeout(mSession, kStallTimeoutMs);
        // Must come before the handshake, which is where the algorithms are negotiated.
        PreferSafeMethods();
        Handshake();
        // Before LogIn, so that no password goes to a server whose key has not been accepted.
        CheckHostKey();
        LogIn();
        mSftp = libssh2_sftp_init(mSession);
        if (!mSftp) Raise();
    } catch (...) {
        // The exception holds its own copy of the error text, so freeing the session here does not
        // take the message away.
        Close();
        throw;
    }
    return false;
}

void SftpConnection::Close() {
    // A dead socket answers at once; a live one is told goodbye, but not waited for long.
    if (mSession) libssh2_session_set_timeout(mSession, 2000);
    // Goes first because it was built on the session and the SFTP handle, which are both released
    // below.
    mExtensions.reset();
    if (mSftp) libssh2_sftp_shutdown(mSftp);
    mSftp = nullptr;
    if (mSession) {
        // The goodbye still travels through the socket, which is why the socket is closed last.
        libssh2_session_disconnect(mSession, "closed by the user");
        libssh2_session_free(mSession);
    }
    mSession = nullptr;
    if (mSocket >= 0) ::close(mSocket);
    // -1 stands for "no socket", since 0 is a valid descriptor. With all members reset, a second
    // Close finds nothing to do.
    mSocket = -1;
}

bool SftpConnection::IsConnected() const {
    if (!mSftp || mSocket < 0) return false;
    // A server that dropped the connection may have said something first (an "are you there?"), so
    // waiting bytes alone tell nothing: the end of the server's side of the stream does.
    pollfd waiting{mSocket, POLLIN | POLLRDHUP, 0};
    // A wait of 0 ms returns at once. No event means that the stream is open and quiet. A network
    // that failed silently looks the same here and shows up at the next request.
    if (::poll(&waiting, 1, 0) == 0) return true;
    // POLLRDHUP is reported only when asked for, hence its place in the request above; the other
    // three are reported in any case. Plain POLLIN is left out of the test, as waiting data does
    // not mean an end.
    return !(waiting.revents & (POLLERR | POLLHUP | POLLNVAL | POLLRDHUP));
}

// Built on first use and dropped by Close, so it belongs to one connection: call it after Open,
// and do not keep the reference past Close.
SftpPosixRename& SftpConnection::Extensions() {
    if (!mExtensions) mExtensions = std::make_unique<SftpPosixRename>(mSession, mSftp);
    return *mExtensions;
}

// Call it right after the step that failed, since a later libssh2 call can replace the stored
// error.
SftpError SftpConnection::LastError() const {
    if (!mSession) return {"not connected", 0, true};
    char* message = nullptr;
    // With a last argument of 0 the message stays the session's property: it must not be freed,
    // and it is copied into a string below.
    int code = libssh2_session_last_error(mSession, &message, nullptr, 0);
    // This code means that the server answered with an SFTP status, so the connection stands and
    // the status holds the real cause. Before the SFTP channel exists the session's own message is
    // used.
    if (code == LIBSSH2_ERROR_SFTP_PROTOCOL && mSftp) {
        unsigned long status = libssh2_sftp_last_error(mSftp);
        return {StatusWords(status), status, false};
    }
    std::string cause = message && *message ? message : "the SSH connection failed";
    return {cause, 0, IsDrop(code)};
}

void SftpConnection::Raise() const {
    throw LastError();
}

// Returns a connected, blocking socket that the caller must close. Open keeps it in mSocket;
// UnsafeMethodsOfServer uses one of its own.
int SftpConnection::ConnectSocket() const {
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are asked for; the loop below tries them in the order given
    // until one connects.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(mAddress.EffectivePort());
    int resolved = ::getaddrinfo(mAddress.host.c_str(), port.c_str(), &hints, &found);
    if (resolved != 0)
        throw SftpError{"Couldn't resolve host name (" + std::string(gai_strerror(resolved)) + ")"};
    // Each failed connect overwrites this, so the message tells of the last address tried.
    std::string cause = "Failed to connect";
    int connected = -1;
    for (addrinfo* address = found; address && connected < 0; address = address->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and poll can limit the
        // wait; close-on-exec keeps the socket out of programs started by this process.
        int s = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                         address->ai_protocol);
        if (s < 0) continue;
        int result = ::connect(s, address->ai_addr, address->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd writable{s, POLLOUT, 0};
            // Stays at ETIMEDOUT unless poll reports the socket ready; then getsockopt puts in the
            // real outcome, 0 for a connection made.
            int error = ETIMEDOUT;
            socklen_t length = sizeof error;
            if (::poll(&writable, 1, kConnectTimeoutMs) == 1)
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
            // Put back into errno because the message below reads the cause from there, as it does
            // for a connect that failed at once.
            errno = error;
            result = error == 0 ? 0 : -1;
        }
        if (result == 0) {
            ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) & ~O_NONBLOCK);
            // Lets the system probe an idle connection, so that a peer that has vanished is
            // noticed in the end.
            int on = 1;
            ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
            connected = s;
        } else {
            // Built before the socket is closed, since close may change errno.
            cause = "Failed to connect to " + mAddress.host + " port " + port + ": " + std::strerror(errno);
            ::close(s);
        }
    }
    ::freeaddrinfo(found);
    if (connected < 0) throw SftpError{"Couldn't connect to server (" + cause + ")", 0, true};
    return connected;
}

void SftpConnection::PreferSafeMethods() {
    for (const MethodPreference& preference : kSafeMethods) {
        const std::string names = Supported(mSession, preference.method, preference.names);
        // One kind without a usable algorithm stops the connection; going on would leave that kind
        // at libssh2's default list, which may hold names missing from the table.
        if (names.empty() || libssh2_session_method_pref(mSession, preference.method, names.c_str()) != 0)
            throw SftpError{"this SSH library offers none of the algorithms Penwick takes as safe", 0, false};
    }
}

void SftpConnection::Handshake() {
    if (libssh2_session_handshake(mSession, mSocket) == 0) return;
    // Kept now, so that the first failure is the one thrown when the second exchange finds nothing
    // to add.
    SftpError error = LastError();
    // libssh2 says the same when the two sides share no algorithm as when the connection ends during the
    // exchange; which it was, and what the server would use, a second exchange without preferences tells.
    if (libssh2_session_last_error(mSession, nullptr, nullptr, 0) == LIBSSH2_ERROR_KEX_FAILURE) {
        std::string weak = UnsafeMethodsOfServer();
        if (!weak.empty())
            throw SftpError{"the server offers only SSH algorithms that are no longer safe (" + weak + ")", 0,
                            false};
    }
    throw error;
}

// Connects a second time with libssh2's default preferences and names what was agreed outside
// kSafeMethods, for example "key exchange diffie-hellman-group14-sha1, cipher aes128-cbc". The
// answer is empty when the server cannot be reached, the exchange fails again, or the choices are
// all in the table.
std::string SftpConnection::UnsafeMethodsOfServer() {
    int socket = -1;
    try {
        socket = ConnectSocket();
    } catch (const SftpError&) {
        // Not reported: this is only a search for a better message, and Handshake still throws its
        // own error.
        return {};
    }
    std::string weak;
    // A session of its own, so mSession and its error stay as they were.
    LIBSSH2_SESSION* probe = libssh2_session_init();
    if (probe) {
        libssh2_session_set_blocking(probe, 1);
        libssh2_session_set_timeout(probe, kStallTimeoutMs);
        // Only the exchange: no host key is taken and nothing is sent to log in.
        if (libssh2_session_handshake(probe, socket) == 0) {
            const std::pair<int, const char*> kinds[] = {{LIBSSH2_METHOD_KEX, "key exchange"},
                                                         {LIBSSH2_METHOD_HOSTKEY, "host key"},
                                                         {LIBSSH2_METHOD_CRYPT_CS, "cipher"},
                                                         {LIBSSH2_METHOD_MAC_CS, "MAC"}};
            for (const auto& [method, kind] : kinds) {
                // Null when libssh2 has no method to name for this kind; such a kind is passed
                // over.
                const char* used = libssh2_session_methods(probe, method);
                if (used && !IsSafe(method, used))
                    weak += (weak.empty() ? "" : ", ") + std::string(kind) + " " + used;
            }
            libssh2_session_disconnect(probe, "no safe algorithms");
        }
        libssh2_session_free(probe);
    }
    ::close(socket);
    return weak;
}

// Returns if the key is known or has been accepted, and throws otherwise. A refusal is a Failure
// with a full sentence, not an SftpError.
void SftpConnection::CheckHostKey() {
    size_t length = 0;
    int type = 0;
    const char* shown = libssh2_session_hostkey(mSession, &length, &type);
    if (!shown) Raise();
    // The key is binary and can hold zero bytes, so it is copied by its length; the memory behind
    // shown belongs to the session.
    const std::string key(shown, length);
    const std::string file = mTrust.KnownHostsFile();
    const int port = mAddress.EffectivePort();
    std::vector<std::string> known;
    // Without a known hosts file the list stays empty, so the key counts as unknown and
    // AcceptHostKey is asked on every new connection.
    if (!file.empty()) known = RemoteKnownHosts(file).KeysFor(mAddress.host, port);
    if (std::find(known.begin(), known.end(), key) != known.end()) return;
    // Any other key known for this server, of whatever type, makes this one a changed key.
    std::vector<std::string> before;
    for (const std::string& old : known)
        before.push_back(RemoteKnownHosts::Fingerprint(old));
    // An empty list of earlier fingerprints means a first meeting, a filled one a changed key; the
    // message below draws the same line.
    if (!mTrust.AcceptHostKey(mAddress.host, port, RemoteKnownHosts::Fingerprint(key), before))
        throw Failure("The host key of " + mAddress.Display() +
                      (before.empty() ? " is not known" : " has changed") + "; not connected.");
    // Written only after the key was accepted, so a refused key is not found as known next time.
    if (!file.empty()) RemoteKnownHosts(file).Remember(mAddress.host, port, key);
}

// The ways are taken in this order: no proof at all, the key file, the agent, the password. A way
// that succeeds makes the later ones be skipped.
void SftpConnection::LogIn() {
    const std::string& user = mAddress.user;
    auto userLength = static_cast<unsigned int>(user.size());
    // To get the list libssh2 asks to log in without any proof. A server that agrees returns no
    // list but counts the session as authenticated, so null alone is not an error.
    const char* listed = libssh2_userauth_list(mSession, user.c_str(), userLength);
    if (!listed && !libssh2_userauth_authenticated(mSession)) Raise();
    std::string methods = listed ? listed : "";
    bool in = libssh2_userauth_authenticated(mSession);
    if (!in && !mCredentials.privateKeyFile.empty()) {
        // Empty: libssh2 works the public key out from the private one.
        const char* publicKey =
            mCredentials.publicKeyFile.empty() ? nullptr : mCredentials.publicKeyFile.c_str();
        in = libssh2_userauth_publickey_fromfile_ex(mSession, user.c_str(), userLength, publicKey,
                                                    mCredentials.privateKeyFile.c_str(),
                                                    mCredentials.keyPassphrase.c_str()) == 0;
        if (!in) {
            SftpError error = LastError();
            // A key file that was named is the only way tried: if it fails, login ends here and
            // the password is not sent in its place.
            throw SftpError{"Login denied (the server did not accept the key " + mCredentials.privateKeyFile +
                                (error.cause.empty() ? "" : ": " + error.cause) + ")",
                            0, false};
        }
    }
    // No key file and no password: the keys of the user's SSH agent, if one runs.
    if (!in && mCredentials.privateKeyFile.empty() && mCredentials.password.empty() &&
        methods.find("publickey") != std::string::npos)
        in = TryAgent();
    if (!in) in = TryPassword(methods);
    if (!in) throw SftpError{"Login denied (the server refused the user name or password)", 0, false};
    // Reached by successful logins alone, as every refusal has thrown by now; a connection that
    // Open reuses is not counted again.
    ++mLogins;
}

// A password typed once is tried once: a server that offers both ways would count a wrong password
// twice, and one that locks users out after a few failures would do so twice as fast.
bool SftpConnection::TryPassword(const std::string& methods) {
    const std::string& user = mAddress.user;
    auto userLength = static_cast<unsigned int>(user.size());
    // Where the server offers "password", this one answer is final, whether yes or no;
    // keyboard-interactive is for servers that do not list it.
    if (methods.find("password") != std::string::npos)
        return libssh2_userauth_password_ex(mSession, user.c_str(), userLength, mCredentials.password.c_str(),
                                            static_cast<unsigned int>(mCredentials.password.size()),
                                            nullptr) == 0;
    if (methods.find("keyboard-interactive") == std::string::npos) return false;
    // The call has no place for a password; AnswerPrompts fetches it through the session's
    // abstract pointer.
    return libssh2_userauth_keyboard_interactive_ex(mSession, user.c_str(), userLength, &AnswerPrompts) == 0;
}

bool SftpConnection::TryAgent() {
    // The agent is reached through the socket named in this variable; without it there is no agent
    // to ask.
    if (!std::getenv("SSH_AUTH_SOCK")) return false;
    LIBSSH2_AGENT* agent = libssh2_agent_init(mSession);
    if (!agent) return false;
    bool in = false;
    if (libssh2_agent_connect(agent) == 0 && libssh2_agent_list_identities(agent) == 0) {
        libssh2_agent_publickey* identity = nullptr;
        // The last argument is the identity before the wanted one: null starts at the first, and
        // each round moves on by one. The loop ends at the first key the server accepts or when
        // the keys run out. Servers may count each key offered as a login attempt.
        while (!in && libssh2_agent_get_identity(agent, &identity, identity) == 0)
            in = libssh2_agent_userauth(agent, mAddress.user.c_str(), identity) == 0;
    }
    // Reached after success and failure alike, so the agent handle is released on each path that
    // created one.
    libssh2_agent_disconnect(agent);
    libssh2_agent_free(agent);
    return in;
}
