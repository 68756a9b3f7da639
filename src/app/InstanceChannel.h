#pragma once
// One Penwick per user and desktop: the first one serves a local socket, private to the user, in the
// user's runtime folder (or, when that folder is not the user's alone, one of its own in the temporary
// folder) and named after the display; a second one started with files hands them over there and ends.
// Each end talks only to a process of the same user. A socket left by a Penwick that crashed, or put there
// by another user, is removed and served again.
#include "components/launch/LaunchTarget.h"

#include <QLocalServer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class InstanceChannel : public QObject {
public:
    enum class Handed { Done, NoneRunning, Refused };
    using Opener = std::function<void(const std::vector<LaunchTarget>&)>;

    // Where this user's Penwick on this desktop listens; empty when no private folder can hold it.
    static QString SocketPath();
    // Hands the targets to the Penwick that serves this desktop. Refused: one is there but did not take
    // them; why says what it answered.
    static Handed HandOver(const std::vector<LaunchTarget>& targets, std::string& why);

    // Serves the socket; the targets of each message are given to open from the event loop, after the
    // sender had its answer. False when another Penwick serves it already (or it cannot be served).
    bool Serve(Opener open);
    // Serves no more; the socket goes.
    void Stop() { mServer.close(); }

private:
    void Accept();

    QLocalServer mServer;
    Opener mOpen;
};
