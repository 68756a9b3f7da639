#pragma once
// A place that keeps passwords between runs, safer than a file: the system's keychain (SystemKeychain),
// or a stand-in in tests so they never touch the user's real one.
#include <optional>
#include <string>

class Keychain {
public:
    virtual ~Keychain() = default;
    // Whether passwords can be kept here at all.
    virtual bool Available() = 0;
    virtual std::optional<std::string> Read(const std::string& key) = 0;
    // False when the password could not be kept.
    virtual bool Write(const std::string& key, const std::string& password) = 0;
    virtual void Remove(const std::string& key) = 0;
};
