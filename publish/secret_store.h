// Where a publishing password (or key passphrase) is kept between runs: the system keyring
// in the program, a stand-in in tests. Never the settings file.
#pragma once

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
};

}  // namespace trolvane::publish
