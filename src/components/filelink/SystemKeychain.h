#pragma once
// The desktop's keychain (Secret Service, KWallet, macOS Keychain, Windows Credential Store) through
// QtKeychain, under the service "Penwick". Never falls back to a plain file: without a keychain service
// Available() answers false and nothing is kept. Use it on the window thread, where QtKeychain's jobs run.
#include "components/filelink/Keychain.h"

#include <mutex>
#include <optional>

class SystemKeychain : public Keychain {
public:
    // The one for the whole program.
    static SystemKeychain& Instance();

    bool Available() override;
    std::optional<std::string> Read(const std::string& key) override;
    bool Write(const std::string& key, const std::string& password) override;
    void Remove(const std::string& key) override;

private:
    void NoteWorked(std::optional<bool> worked);

    std::mutex mMutex;
    std::optional<bool> mAvailable;  // unknown until the first job has said
};
