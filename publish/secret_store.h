// Where a publishing password (or key passphrase) is kept between runs: the system keyring
// in the program, a stand-in in tests. Never the settings file.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace trolvane::publish {

class SecretStore {
  public:
    virtual ~SecretStore() = default;
    // The secret kept for `account` (a server's address), if any.
    virtual std::optional<std::string> read(const std::string& account) = 0;
    // Keeps `secret` for `account`; false when the keyring refused.
    virtual bool write(const std::string& account, const std::string& secret) = 0;
    // False where no keyring runs (no service to keep secrets between runs).
    virtual bool available() { return true; }
};

// Secrets kept for the run only: where there is no keyring, and the keyring's stand-in in
// tests.
class RunSecretStore : public SecretStore {
  public:
    std::optional<std::string> read(const std::string& account) override {
        const auto it = kept.find(account);
        return it == kept.end() ? std::nullopt : std::optional(it->second);
    }
    bool write(const std::string& account, const std::string& secret) override {
        kept[account] = secret;
        return true;
    }

    std::map<std::string, std::string> kept;
};

}  // namespace trolvane::publish
