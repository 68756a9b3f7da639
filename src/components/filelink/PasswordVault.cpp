/*
 * Answers lookups from one map shared by the whole program, then from the keychain, and copies a
 * keychain hit into the map so that the next lookup stays in memory. The mutex guards only the
 * map: each lock ends before the keychain is called or is taken after it has answered, so a slow
 * keychain blocks no other vault.
 */
#include "components/filelink/PasswordVault.h"

#include "components/filelink/SystemKeychain.h"

#include <map>
#include <mutex>

namespace {
// The credentials entered in this run. One store for the program, whichever vault asks.
struct RunStore {
    std::mutex mutex;
    std::map<std::string, Credentials> byKey;
};

RunStore& Store() {
    static RunStore store;
    return store;
}
}  // namespace

PasswordVault::PasswordVault(Keychain& keychain) : mKeychain(keychain) {}

PasswordVault::PasswordVault() : PasswordVault(SystemKeychain::Instance()) {}

std::optional<Credentials> PasswordVault::Find(const std::string& key) {
    {
        std::lock_guard lock(Store().mutex);
        const auto known = Store().byKey.find(key);
        if (known != Store().byKey.end()) return known->second;
    }
    std::optional<std::string> password = mKeychain.Read(key);
    // A miss is not stored, so an unknown server asks the keychain again next time.
    if (!password) return std::nullopt;
    Credentials credentials;
    credentials.password = *password;
    WipeString(*password);
    std::lock_guard lock(Store().mutex);
    // Unlike the assignment in Keep, emplace leaves alone an entry that was stored while the
    // keychain was being read.
    Store().byKey.emplace(key, credentials);  // the keychain is asked once a run
    return credentials;
}

bool PasswordVault::Keep(const std::string& key, const Credentials& credentials, bool remember) {
    {
        std::lock_guard lock(Store().mutex);
        Store().byKey[key] = credentials;
    }
    if (!remember) return true;
    std::string password(credentials.password.View());
    const bool kept = mKeychain.Write(key, password);
    WipeString(password);
    return kept;
}

void PasswordVault::Forget(const std::string& key) {
    {
        std::lock_guard lock(Store().mutex);
        Store().byKey.erase(key);
    }
    mKeychain.Remove(key);
}

bool PasswordVault::KeychainAvailable() {
    return mKeychain.Available();
}
