#include "components/remote/LingeringClose.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int LingeringClose::Close(int socket, std::chrono::milliseconds patience) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + patience;
    if (::shutdown(socket, SHUT_WR) == 0) {
        char discard[16 * 1024];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd waiting{socket, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            const ssize_t got = ::recv(socket, discard, sizeof discard, MSG_DONTWAIT);
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (got <= 0) break;  // the server's end, or the connection is gone
        }
    }
    return ::close(socket);
}
