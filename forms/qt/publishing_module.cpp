// The publishing module the desktop program loads when the Publish window first opens:
// publishing's entry points, with the system keyring behind QtKeychain.
#include "forms/qt/qt_secret_store.h"
#include "publish/publishing.h"

extern "C" __attribute__((visibility("default"))) const trolvane::publish::Publishing*
trolvanePublishing() {
    static const trolvane::publish::Publishing table = [] {
        trolvane::publish::Publishing t = trolvane::publish::linkedPublishing();
        t.systemKeyring = []() -> trolvane::publish::SecretStore* {
            static trolvane::QtSecretStore keyring;
            return &keyring;
        };
        return t;
    }();
    return &table;
}
