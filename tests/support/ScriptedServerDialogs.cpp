/*
 * Plays the user in the server dialogs: each call is recorded, then answered from the front of its
 * own queue, and an empty queue adds a test failure and returns an empty answer.
 */
#include "ScriptedServerDialogs.h"

#include <gtest/gtest.h>

std::optional<ConnectAnswer> ScriptedServerDialogs::AskConnection(QWidget*,
                                                                  const std::optional<ServerAddress>& last) {
    connectionsAsked.push_back(last);
    if (mConnections.empty()) {
        ADD_FAILURE() << "unscripted connection dialog";
        return std::nullopt;
    }
    // May itself be empty: a queued nullopt is a scripted cancel, and unlike an empty queue it
    // fails no test.
    std::optional<ConnectAnswer> answer = mConnections.front();
    mConnections.pop_front();
    return answer;
}

BrowseAnswer ScriptedServerDialogs::Browse(QWidget*, RemoteSession& session, const BrowseRequest& request) {
    browses.push_back({session.Address(), request});
    if (mBrowses.empty()) {
        ADD_FAILURE() << "unscripted server browser, in " << request.folder;
        return {};
    }
    BrowseAnswer answer = mBrowses.front();
    mBrowses.pop_front();
    return answer;
}
