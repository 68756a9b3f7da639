/*
 * Opens a second SFTP channel on an existing session and speaks just enough of the protocol there
 * to learn the extensions and, with older libssh2, to send a rename. The constructor does the
 * version exchange first, since its reply must be taken off the channel before a status can be
 * read. After that each request is sent whole and its one reply read whole. Session and SFTP
 * handle are borrowed and must outlive this object; the channel is its own.
 */
#include "components/remote/SftpPosixRename.h"

#include "components/remote/SftpConnection.h"

#include <libssh2.h>
#include <libssh2_sftp.h>

SftpPosixRename::SftpPosixRename(_LIBSSH2_SESSION* session, _LIBSSH2_SFTP* sftp)
    : mSession(session), mSftp(sftp) {
    mChannel = libssh2_channel_open_session(mSession);
    try {
        if (!mChannel) Raise("cannot open an SFTP channel");
        if (libssh2_channel_subsystem(mChannel, "sftp") != 0) Raise("the server would not start SFTP");
        Send(SftpPackets::Init(3));
        if (!SftpPackets::ParseVersion(ReceiveBody(), mVersion))
            Raise("the server's SFTP version reply is malformed");
    } catch (const SftpError& error) {
        // Freed here because the destructor does not run when a constructor throws; the null then
        // tells the destructor there is nothing to close.
        libssh2_channel_free(mChannel);
        mChannel = nullptr;
        // A server that will not open a second SFTP channel offers no extensions, as far as Penwick can
        // tell: saves replace in two steps, and say so.
        mVersion = {};
        // A lost connection is not the same as a missing extension, so it goes on to the caller.
        if (error.dropped) throw;
    }
}

SftpPosixRename::~SftpPosixRename() {
    if (!mChannel) return;
    libssh2_channel_close(mChannel);
    libssh2_channel_free(mChannel);
}

void SftpPosixRename::Rename(const std::string& from, const std::string& to) {
#if LIBSSH2_VERSION_NUM >= 0x010b01
    // This libssh2 sends the rename itself, over the main SFTP handle rather than mChannel.
    if (libssh2_sftp_posix_rename_ex(mSftp, from.data(), from.size(), to.data(), to.size()) == 0) return;
    unsigned long status = libssh2_sftp_last_error(mSftp);
    throw SftpError{"the server refused to replace the file (status " + std::to_string(status) + ")", status};
#else
    uint32_t id = mNextId++;
    Send(SftpPackets::Extended(id, "posix-rename@openssh.com", {from, to}));
    SftpPackets::Status status;
    // The reply must carry the id just sent; another id means requests and replies are out of
    // step.
    if (!SftpPackets::ParseStatus(ReceiveBody(), status) || status.id != id)
        Raise("the server's reply to the rename is malformed");
    if (status.code == SftpPackets::kStatusOk) return;
    std::string said = status.message.empty() ? "status " + std::to_string(status.code) : status.message;
    throw SftpError{"the server refused to replace the file (" + said + ")", status.code};
#endif
}

void SftpPosixRename::Send(const std::string& packet) {
    size_t sent = 0;
    while (sent < packet.size()) {
        // A write may take only part of the packet, so the loop goes on from what was sent.
        ssize_t written = libssh2_channel_write(mChannel, packet.data() + sent, packet.size() - sent);
        if (written < 0) Raise("the SFTP request could not be sent");
        sent += static_cast<size_t>(written);
    }
}

std::string SftpPosixRename::ReceiveBody() {
    auto readExactly = [&](std::string& into, size_t length) {
        into.resize(length);
        size_t done = 0;
        while (done < length) {
            ssize_t got = libssh2_channel_read(mChannel, into.data() + done, length - done);
            if (got < 0) Raise("the SFTP reply could not be read");
            // A read of 0 ends the wait only at end of file; otherwise it is tried again.
            if (got == 0 && libssh2_channel_eof(mChannel)) Raise("the server closed the SFTP channel");
            done += static_cast<size_t>(got);
        }
    };
    std::string head, body;
    uint32_t length = 0;
    readExactly(head, 4);
    // Checked before the body is read, because this length sets how much memory is reserved.
    if (!SftpPackets::ReadLength(head, length)) Raise("the server's SFTP reply has a bad length");
    readExactly(body, length);
    return body;
}

void SftpPosixRename::Raise(const std::string& cause) const {
    char* message = nullptr;
    // The message stays the session's own (last argument 0), so it is copied, not freed.
    int code = libssh2_session_last_error(mSession, &message, nullptr, 0);
    // These codes mark the connection as gone, a timeout included; other failures leave dropped
    // false.
    bool dropped = code == LIBSSH2_ERROR_SOCKET_SEND || code == LIBSSH2_ERROR_SOCKET_RECV ||
                   code == LIBSSH2_ERROR_SOCKET_DISCONNECT || code == LIBSSH2_ERROR_CHANNEL_CLOSED ||
                   code == LIBSSH2_ERROR_TIMEOUT;
    std::string said = code != 0 && message && *message ? " (" + std::string(message) + ")" : "";
    throw SftpError{cause + said, 0, dropped};
}
