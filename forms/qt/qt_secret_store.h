// The publishing passwords in the system keyring (Secret Service, KWallet, Windows
// Credential Manager, macOS Keychain) through QtKeychain; each call waits for the keyring.
#pragma once

#include "publish/secret_store.h"

namespace trolvane {

class QtSecretStore : public publish::SecretStore {
  public:
    std::optional<std::string> read(const std::string& account) override;
    bool write(const std::string& account, const std::string& secret) override;
    // Asks the keyring once, by reading an entry that is never written.
    bool available() override;

  private:
    std::optional<bool> m_available;
};

}  // namespace trolvane
