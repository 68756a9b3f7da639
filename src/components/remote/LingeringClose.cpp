#include "components/remote/LingeringClose.h"

#include <cerrno>
#include <cstddef>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// More than the session tickets of a handshake; a download given up early sends far more, and then
// nothing is waited for.
constexpr size_t kMostDiscarded = 64 * 1024;

enum class Drained { Nothing, Something, Ended };

// Whether the server ever sent anything here: a data connection of a refused command never carried a
// handshake, and its server may keep it open.
bool EverReceived(int socket) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return true;
    return length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received ||
           info.tcpi_bytes_received > 0;
}

// Reads whatever has arrived, without waiting.
Drained DrainArrived(int socket, size_t& discarded) {
    char discard[16 * 1024];
    Drained drained = Drained::Nothing;
    while (discarded < kMostDiscarded) {
        const ssize_t got = ::recv(socket, discard, sizeof discard, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return drained;
        if (got <= 0) return Drained::Ended;  // the server's end, or the connection is gone
        discarded += static_cast<size_t>(got);
        drained = Drained::Something;
    }
    return Drained::Ended;
}

}  // namespace

int LingeringClose::Close(int socket, std::chrono::milliseconds patience) {
    using Clock = std::chrono::steady_clock;
    size_t discarded = 0;
    if (!EverReceived(socket) || DrainArrived(socket, discarded) == Drained::Ended ||
        ::shutdown(socket, SHUT_WR) != 0)
        return ::close(socket);
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd waiting{socket, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || DrainArrived(socket, discarded) == Drained::Ended) break;
    }
    return ::close(socket);
}
