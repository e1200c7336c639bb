/*
 * Keeps the addresses last used for each shop folder in a small text file: a head line, then one
 * "key value" line for each address. Reading and writing find the file through the same digest of
 * the folder's path, so both must work it out alike.
 */
#include "publish/publish_places.h"

#include "core/atomic_file.h"
#include "core/text_lines.h"
#include "publish/publish_plan.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHead = "trolvane publish places 1";

// One file per shop folder, named by the digest of its full path.
fs::path placesFile(const fs::path& shopFolder) {
    std::error_code ec;
    // Made absolute and normalised so that two spellings of one folder, such as "shop" and
    // "./shop", give one file. If that fails the path comes back empty, and the path as given is
    // used.
    fs::path full = fs::weakly_canonical(fs::absolute(shopFolder, ec), ec);
    if (full.empty())
        full = shopFolder;
    return publishDataFolder() / (sha256Hex(full.generic_string()).substr(0, 24) + ".places");
}

// An address goes on one line: a line break in a box cannot be kept, nor split the file.
bool oneLine(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

std::optional<PublishPlaces> rememberedPlaces(const fs::path& shopFolder) {
    const std::optional<std::string> text = readWholeFile(placesFile(shopFolder));
    if (!text)
        return std::nullopt;
    const std::vector<std::string_view> lines = fileLines(*text);
    // A file with another head line counts as nothing remembered.
    if (lines.empty() || lines[0] != kHead)
        return std::nullopt;
    PublishPlaces places;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const auto space = line.find(' ');
        // Splits at the first space only, so a value may hold spaces itself. A line without a
        // space is all key with an empty value, and unknown keys are passed over.
        const std::string_view key = line.substr(0, space);
        const std::string value(space == std::string_view::npos ? "" : line.substr(space + 1));
        if (key == "pages-to")
            places.pagesTo = value;
        else if (key == "scripts-to")
            places.scriptsTo = value;
        else if (key == "shop-address")
            places.shopAddress = value;
    }
    return places;
}

bool rememberPlaces(const fs::path& shopFolder, const PublishPlaces& places) {
    // Checked before the disk is touched, so a refused address leaves the earlier file as it was.
    if (!oneLine(places.pagesTo) || !oneLine(places.scriptsTo) || !oneLine(places.shopAddress))
        return false;
    const fs::path file = placesFile(shopFolder);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return writeFileAtomically(file, [&](std::ostream& out) {
               out << kHead << "\npages-to " << places.pagesTo << "\nscripts-to "
                   << places.scriptsTo << "\nshop-address " << places.shopAddress << '\n';
               return bool(out);
           }) == FileWrite::Written;
}

}  // namespace trolvane::publish
