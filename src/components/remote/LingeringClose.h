#pragma once
// Closing an FTPS data connection so that the server keeps every byte sent on it. Over TLS 1.3 the server
// sends session tickets on each data connection after the handshake, and an upload never reads them. A
// socket closed with unread bytes is reset rather than ended, and a reset makes the server's kernel throw
// away what the server had not read yet: a throttled server then takes the upload for complete, cut short,
// and answers "226". So our side of the connection is ended first and what comes is read (and discarded)
// until the server closes its side: nothing is unread at the close, which comes only once the server has
// read it all. A connection the server never sent anything on (no handshake: a refused command), one it
// has closed already and one still bringing a download given up early are closed at once.
#include <chrono>

class LingeringClose {
public:
    // Closes socket, first waiting (at most patience) for the server to end its side.
    // Answers what close() answers.
    static int Close(int socket, std::chrono::milliseconds patience);
};
