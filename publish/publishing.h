// Publishing as one table of entry points, for the Publish window. The desktop program finds
// the table in a module of its own, loaded when the window first opens, so that libcurl,
// libxml2 and the keyring are not loaded at every start; the tests use the functions linked
// into them (linkedPublishing).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "publish/live_check.h"
#include "publish/publish_job.h"
#include "publish/publish_places.h"
#include "publish/secret_store.h"

namespace trolvane::publish {

struct Publishing {
    std::optional<Target> (*parseTarget)(const std::string& address);
    // The account ("user@host") a target's password is kept under.
    std::string (*accountOf)(const Target& target);
    std::vector<std::string> (*plainFtpTargets)(const PublishRequest& request);
    std::unique_ptr<Publication> (*startPublish)(const PublishRequest& request);
    std::string (*problemText)(const PublishResult& result, const PublishRequest& request);
    std::string (*scriptsProbeText)(const PublishResult& result);
    std::string (*faultText)(const ShopFault& fault);
    std::string (*actionWord)(ActionKind kind);
    std::vector<LiveFault> (*checkLiveShop)(const LiveCheckRequest& request);
    std::string (*liveFaultText)(const LiveFault& fault);
    std::optional<PublishPlaces> (*rememberedPlaces)(const std::filesystem::path& shopFolder);
    bool (*rememberPlaces)(const std::filesystem::path& shopFolder, const PublishPlaces& places);
    // The system keyring; nullptr where there is none (the linked table).
    SecretStore* (*systemKeyring)();
};

const Publishing& linkedPublishing();

// The name of the module's entry point, a function `const Publishing* ()`.
inline constexpr const char* kPublishingEntry = "trolvanePublishing";

}  // namespace trolvane::publish
