#pragma once
// Server dialogs for window tests: record every connection question and every browse, and answer each
// from a script of answers queued beforehand. An unscripted question fails the test loudly and is
// answered as cancelled.
#include "components/filelink/ServerDialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

struct ShownBrowse {
    ServerAddress server;  // the session's
    BrowseRequest request;
};

class ScriptedServerDialogs : public ServerDialogs {
public:
    // --- the script ---
    void AnswerConnection(const ConnectAnswer& answer) { mConnections.push_back(answer); }
    void CancelConnection() { mConnections.push_back(std::nullopt); }
    // A server path, or "" for Cancel.
    void AnswerBrowse(const std::string& path) { mBrowses.push_back({path}); }
    void AnswerBrowseThisComputer() { mBrowses.push_back({{}, true}); }

    // --- what was asked ---
    std::vector<std::optional<ServerAddress>> connectionsAsked;  // the `last` of each question
    std::vector<ShownBrowse> browses;

    std::optional<ConnectAnswer> AskConnection(QWidget* owner,
                                               const std::optional<ServerAddress>& last) override;
    BrowseAnswer Browse(QWidget* owner, RemoteSession& session, const BrowseRequest& request) override;

    bool ScriptUsedUp() const { return mConnections.empty() && mBrowses.empty(); }

private:
    std::deque<std::optional<ConnectAnswer>> mConnections;
    std::deque<BrowseAnswer> mBrowses;
};
