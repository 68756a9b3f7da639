#pragma once
// The passwords of servers, by ServerAddress::Key(). What was entered in this run is kept in memory for
// the whole program, so a link made later for the same server connects without asking; a password the
// user chose to remember also goes to the keychain. Never to a file or a log. Use it on the window
// thread (the keychain's jobs run there).
#include "components/filelink/Keychain.h"
#include "components/remote/RemoteSession.h"

#include <optional>
#include <string>

class PasswordVault {
public:
    // Every vault shares the one store of this run; keychain is where remembered passwords go.
    explicit PasswordVault(Keychain& keychain);
    PasswordVault();  // the system's keychain

    // The credentials entered for the server in this run, or else the password remembered in the
    // keychain; nothing when neither knows the server.
    std::optional<Credentials> Find(const std::string& key);
    // Keeps the credentials for this run; with remember also the password in the keychain. Answers false
    // when remembering was asked for and the keychain could not keep it (it is kept for this run).
    bool Keep(const std::string& key, const Credentials& credentials, bool remember);
    // Forgets the server's password, in this run and in the keychain (wrong, or no longer to be kept).
    void Forget(const std::string& key);
    // Whether a remembered password outlives this run.
    bool KeychainAvailable();

private:
    Keychain& mKeychain;
};
