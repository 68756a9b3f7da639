#include "components/remote/SftpConnection.h"

#include "components/base/Failure.h"
#include "components/remote/RemoteKnownHosts.h"
#include "components/remote/SftpPosixRename.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libssh2.h>
#include <libssh2_sftp.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 30 * 1000;
// A step that hears nothing for a minute is given up rather than left hanging for ever.
constexpr long kStallTimeoutMs = 60 * 1000;

struct Libssh2 {
    Libssh2() { libssh2_init(0); }
};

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
    default:
        return "the server refused the request (status " + std::to_string(status) + ")";
    }
}

// keyboard-interactive: every prompt the server asks is answered with the password (servers ask one,
// "Password:"); nothing else is known to answer with.
void AnswerPrompts(const char*, int, const char*, int, int count, const LIBSSH2_USERAUTH_KBDINT_PROMPT*,
                   LIBSSH2_USERAUTH_KBDINT_RESPONSE* responses, void** abstract) {
    const SecretText& password = *static_cast<const SecretText*>(*abstract);
    for (int i = 0; i < count; ++i) {
        // libssh2 frees the answers with free().
        responses[i].text = static_cast<char*>(std::malloc(password.size() + 1));
        if (!responses[i].text) {
            responses[i].length = 0;
            continue;
        }
        std::memcpy(responses[i].text, password.c_str(), password.size() + 1);
        responses[i].length = static_cast<unsigned int>(password.size());
    }
}

int KnownHostType(int hostKeyType) {
    switch (hostKeyType) {
    case LIBSSH2_HOSTKEY_TYPE_RSA:
        return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
    case LIBSSH2_HOSTKEY_TYPE_DSS:
        return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256:
        return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384:
        return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521:
        return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
    case LIBSSH2_HOSTKEY_TYPE_ED25519:
        return LIBSSH2_KNOWNHOST_KEY_ED25519;
    default:
        return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    }
}

}  // namespace

SftpConnection::SftpConnection(const ServerAddress& address, const Credentials& credentials, HostTrust& trust,
                               int& logins)
    : mAddress(address), mCredentials(credentials), mTrust(trust), mLogins(logins) {
    static Libssh2 initialised;
}

SftpConnection::~SftpConnection() {
    Close();
}

bool SftpConnection::Open() {
    if (mSftp && IsConnected()) return true;
    mAddress.RefuseControlCharacters();  // before a byte of the login goes out
    Close();
    try {
        ConnectSocket();
        // The abstract pointer carries the password to the keyboard-interactive answer.
        mSession = libssh2_session_init_ex(nullptr, nullptr, nullptr,
                                           const_cast<SecretText*>(&mCredentials.password));
        if (!mSession) throw SftpError{"cannot start an SSH session", 0, false};
        libssh2_session_set_blocking(mSession, 1);
        libssh2_session_set_timeout(mSession, kStallTimeoutMs);
        if (libssh2_session_handshake(mSession, mSocket) != 0) Raise();
        CheckHostKey();
        LogIn();
        mSftp = libssh2_sftp_init(mSession);
        if (!mSftp) Raise();
    } catch (...) {
        Close();
        throw;
    }
    return false;
}

void SftpConnection::Close() {
    // A dead socket answers at once; a live one is told goodbye, but not waited for long.
    if (mSession) libssh2_session_set_timeout(mSession, 2000);
    mExtensions.reset();
    if (mSftp) libssh2_sftp_shutdown(mSftp);
    mSftp = nullptr;
    if (mSession) {
        libssh2_session_disconnect(mSession, "closed by the user");
        libssh2_session_free(mSession);
    }
    mSession = nullptr;
    if (mSocket >= 0) ::close(mSocket);
    mSocket = -1;
}

bool SftpConnection::IsConnected() const {
    if (!mSftp || mSocket < 0) return false;
    // A server that dropped the connection may have said something first (an "are you there?"), so
    // waiting bytes alone tell nothing: the end of the server's side of the stream does.
    pollfd waiting{mSocket, POLLIN | POLLRDHUP, 0};
    if (::poll(&waiting, 1, 0) == 0) return true;
    return !(waiting.revents & (POLLERR | POLLHUP | POLLNVAL | POLLRDHUP));
}

SftpPosixRename& SftpConnection::Extensions() {
    if (!mExtensions) mExtensions = std::make_unique<SftpPosixRename>(mSession, mSftp);
    return *mExtensions;
}

SftpError SftpConnection::LastError() const {
    if (!mSession) return {"not connected", 0, true};
    char* message = nullptr;
    int code = libssh2_session_last_error(mSession, &message, nullptr, 0);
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

void SftpConnection::ConnectSocket() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(mAddress.EffectivePort());
    int resolved = ::getaddrinfo(mAddress.host.c_str(), port.c_str(), &hints, &found);
    if (resolved != 0)
        throw SftpError{"Couldn't resolve host name (" + std::string(gai_strerror(resolved)) + ")"};
    std::string cause = "Failed to connect";
    for (addrinfo* address = found; address && mSocket < 0; address = address->ai_next) {
        int s = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                         address->ai_protocol);
        if (s < 0) continue;
        int result = ::connect(s, address->ai_addr, address->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd writable{s, POLLOUT, 0};
            int error = ETIMEDOUT;
            socklen_t length = sizeof error;
            if (::poll(&writable, 1, kConnectTimeoutMs) == 1)
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
            errno = error;
            result = error == 0 ? 0 : -1;
        }
        if (result == 0) {
            ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) & ~O_NONBLOCK);
            int on = 1;
            ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
            mSocket = s;
        } else {
            cause = "Failed to connect to " + mAddress.host + " port " + port + ": " + std::strerror(errno);
            ::close(s);
        }
    }
    ::freeaddrinfo(found);
    if (mSocket < 0) throw SftpError{"Couldn't connect to server (" + cause + ")", 0, true};
}

void SftpConnection::CheckHostKey() {
    size_t length = 0;
    int type = 0;
    const char* key = libssh2_session_hostkey(mSession, &length, &type);
    if (!key) Raise();
    std::string file = mTrust.KnownHostsFile();
    int port = mAddress.EffectivePort();
    LIBSSH2_KNOWNHOSTS* hosts = libssh2_knownhost_init(mSession);
    int match = LIBSSH2_KNOWNHOST_CHECK_NOTFOUND;
    if (hosts) {
        if (!file.empty()) libssh2_knownhost_readfile(hosts, file.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
        int mask = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | KnownHostType(type);
        match = libssh2_knownhost_checkp(hosts, mAddress.host.c_str(), port, key, length, mask, nullptr);
        libssh2_knownhost_free(hosts);
    }
    if (match == LIBSSH2_KNOWNHOST_CHECK_MATCH) return;
    std::string blob(key, length);
    bool changed = match == LIBSSH2_KNOWNHOST_CHECK_MISMATCH;
    if (!mTrust.AcceptHostKey(mAddress.host, port, RemoteKnownHosts::Fingerprint(blob), changed))
        throw Failure("The host key of " + mAddress.Display() + (changed ? " has changed" : " is not known") +
                      "; not connected.");
    if (!file.empty()) RemoteKnownHosts(file).Remember(mAddress.host, port, blob);
}

void SftpConnection::LogIn() {
    const std::string& user = mAddress.user;
    auto userLength = static_cast<unsigned int>(user.size());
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
    ++mLogins;
}

bool SftpConnection::TryPassword(const std::string& methods) {
    const std::string& user = mAddress.user;
    auto userLength = static_cast<unsigned int>(user.size());
    if (methods.find("password") != std::string::npos &&
        libssh2_userauth_password_ex(mSession, user.c_str(), userLength, mCredentials.password.c_str(),
                                     static_cast<unsigned int>(mCredentials.password.size()), nullptr) == 0)
        return true;
    if (methods.find("keyboard-interactive") == std::string::npos) return false;
    return libssh2_userauth_keyboard_interactive_ex(mSession, user.c_str(), userLength, &AnswerPrompts) == 0;
}

bool SftpConnection::TryAgent() {
    if (!std::getenv("SSH_AUTH_SOCK")) return false;
    LIBSSH2_AGENT* agent = libssh2_agent_init(mSession);
    if (!agent) return false;
    bool in = false;
    if (libssh2_agent_connect(agent) == 0 && libssh2_agent_list_identities(agent) == 0) {
        libssh2_agent_publickey* identity = nullptr;
        while (!in && libssh2_agent_get_identity(agent, &identity, identity) == 0)
            in = libssh2_agent_userauth(agent, mAddress.user.c_str(), identity) == 0;
    }
    libssh2_agent_disconnect(agent);
    libssh2_agent_free(agent);
    return in;
}
