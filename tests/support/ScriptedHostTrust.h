/*
 * Answers host key and certificate questions in place of a user. Each question is recorded first
 * and then takes the next scripted answer; both kinds draw from one queue, so a test must script
 * its answers in the order the questions come. Accepted certificates are kept by host and port.
 */
#pragma once
// Host trust for tests: a known_hosts file of the test's, answers from a script (no answer left: no), a
// record of every question, and accepted certificates remembered as the window side does.
#include "components/remote/HostTrust.h"

#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ScriptedHostTrust : public HostTrust {
public:
    struct Question {
        std::string kind;  // "host key" or "certificate"
        std::string host;
        int port = 0;
        std::string fingerprint;
        bool changed = false;
        std::string reason;
        std::vector<std::string> before;  // the fingerprints accepted before, when changed
    };

    explicit ScriptedHostTrust(std::string knownHosts = {}) : mKnownHosts(std::move(knownHosts)) {}
    // Calls add up: Answer({true, false}) and then Answer({true}) give yes, no, yes, and no from
    // then on.
    void Answer(std::initializer_list<bool> answers) { mAnswers.insert(mAnswers.end(), answers); }
    void Pin(const std::string& host, int port, const std::string& fingerprint) {
        mPins[{host, port}] = fingerprint;
    }
    const std::vector<Question>& Asked() const { return mAsked; }

    std::string KnownHostsFile() const override { return mKnownHosts; }
    bool AcceptHostKey(const std::string& host, int port, const std::string& fingerprint,
                       const std::vector<std::string>& known) override {
        // A key counts as changed when others were known: a known of {"A"} gives changed true and
        // before {"A"}, an empty one gives false. A yes is not remembered here, unlike for
        // certificates.
        mAsked.push_back({"host key", host, port, fingerprint, !known.empty(), {}, known});
        return Next();
    }
    bool AcceptCertificate(const std::string& host, int port, const std::string& fingerprint,
                           const std::string& reason, const std::string& accepted) override {
        std::vector<std::string> before;
        if (!accepted.empty()) before.push_back(accepted);
        mAsked.push_back({"certificate", host, port, fingerprint, !accepted.empty(), reason, before});
        bool yes = Next();
        // A no leaves an earlier pin for this host and port in place.
        if (yes) Pin(host, port, fingerprint);
        return yes;
    }
    // An empty string means that none is pinned.
    std::string AcceptedCertificate(const std::string& host, int port) const override {
        auto pin = mPins.find({host, port});
        return pin == mPins.end() ? std::string() : pin->second;
    }
    void ForgetCertificate(const std::string& host, int port) override { mPins.erase({host, port}); }

private:
    bool Next() {
        if (mAnswers.empty()) return false;
        bool answer = mAnswers.front();
        mAnswers.pop_front();
        return answer;
    }
    std::string mKnownHosts;
    std::deque<bool> mAnswers;
    std::vector<Question> mAsked;
    std::map<std::pair<std::string, int>, std::string> mPins;
};
