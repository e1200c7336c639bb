// Where a shop folder is published to, remembered per folder between runs so that the
// Publish window offers the same server again. Never the password: that stays in the keyring.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace trolvane::publish {

struct PublishPlaces {
    std::string pagesTo;      // sftp://…, ftps://…, ftp://…
    std::string scriptsTo;    // empty: the pages' folder
    std::string shopAddress;  // http(s)://… where shoppers find the pages; may be empty
    bool operator==(const PublishPlaces&) const = default;
};

// The places last kept for `shopFolder`, if any.
std::optional<PublishPlaces> rememberedPlaces(const std::filesystem::path& shopFolder);
// Keeps `places` for `shopFolder` in the program's data folder; false when it could not.
bool rememberPlaces(const std::filesystem::path& shopFolder, const PublishPlaces& places);

}  // namespace trolvane::publish
