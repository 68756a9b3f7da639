#pragma once
// Closing an FTPS data connection so that the server keeps every byte sent on it. Over TLS 1.3 the server
// sends session tickets on each data connection after the handshake, and an upload never reads them. A
// socket closed with unread bytes is reset rather than ended, and a reset makes the server's kernel throw
// away what the server had not read yet: a throttled server then takes the upload for complete, cut short,
// and answers "226". Ending our side of the connection first and reading (and discarding) until the server
// closes its side leaves nothing unread at the close, and closes only once the server has read it all.
#include <chrono>

class LingeringClose {
public:
    // Sends the end of our data, waits until the server ends its side (at most patience) and closes.
    // Answers what close() answers.
    static int Close(int socket, std::chrono::milliseconds patience);
};
