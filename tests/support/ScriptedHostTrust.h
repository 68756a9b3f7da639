#pragma once
// Host trust for tests: a known_hosts file in a folder of the test's, answers from a script, and a
// record of every question.
#include "components/filelink/HostTrust.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class ScriptedHostTrust : public HostTrust {
public:
    explicit ScriptedHostTrust(std::string knownHostsFile) : mKnownHosts(std::move(knownHostsFile)) {}

    void Answer(bool yes) { mAnswers.push_back(yes); }
    struct Question {
        std::string host;
        int port;
        std::string fingerprint;
        bool changed;  // host keys only
        bool certificate;
    };
    std::vector<Question> questions;

    std::string KnownHostsFile() const override { return mKnownHosts; }
    bool AcceptHostKey(const std::string& host, int port, const std::string& fingerprint,
                       bool changed) override {
        questions.push_back({host, port, fingerprint, changed, false});
        return Next();
    }
    bool AcceptCertificate(const std::string& host, int port, const std::string& fingerprint,
                           const std::string&) override {
        questions.push_back({host, port, fingerprint, false, true});
        const bool yes = Next();
        if (yes) mPins[host + ":" + std::to_string(port)] = fingerprint;
        return yes;
    }
    std::string AcceptedCertificate(const std::string& host, int port) const override {
        const auto pin = mPins.find(host + ":" + std::to_string(port));
        return pin == mPins.end() ? std::string() : pin->second;
    }

private:
    bool Next() {
        if (mAnswers.empty()) return false;  // an unscripted question is a no
        const bool yes = mAnswers.front();
        mAnswers.pop_front();
        return yes;
    }
    std::string mKnownHosts;
    std::deque<bool> mAnswers;
    std::map<std::string, std::string> mPins;
};
