/*
 * Opens, creates and judges a shop by its folder. Opening first settles the folder and the path of
 * the settings file and only then reads it, so the settings carry the path they are written back
 * to. Whether a folder is a shop depends on its settings file alone, and both creating a shop and
 * measuring its progress rely on that test.
 */
#include "core/shop.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <system_error>

#include "core/ascii_case.h"
#include "core/price_list_file.h"
#include "core/products.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

}  // namespace

fs::path shopSettingsFile(const fs::path& folder) {
    return folder / "trolvane.ini";
}

bool isShopFolder(const fs::path& folder) {
    return isFile(shopSettingsFile(folder));
}

Settings readShopSettings(const fs::path& folder) {
    return openShop(folder, {}).settings;
}

fs::path Shop::productsFile() const {
    return trolvane::productsFile(settings.iniFile);
}

fs::path Shop::file(const fs::path& name) const {
    return name.is_absolute() ? name : folder / name;
}

Shop openShop(const fs::path& folder, const fs::path& base, ShopSettings from,
              const fs::path& settingsFile) {
    Shop shop;
    // An absolute folder replaces the base in this join; with an empty base a relative folder
    // stays relative.
    shop.folder = (base / folder).lexically_normal();
    if (!settingsFile.empty())
        shop.settings.iniFile = (base / settingsFile).string();
    else if (from == ShopSettings::Own)
        shop.settings.iniFile = shopSettingsFile(shop.folder).string();
    else
        shop.settings.iniFile = locateIniFile(shop.folder).string();
    // The path must be set by now: with an empty iniFile the reader would look for a file itself,
    // starting from the working directory.
    readSettingsFile(shop.settings);
    return shop;
}

Settings newShopSettings() {
    Settings s;
    s.refreshAddress = kNewShopCataloguePage;
    return s;
}

ShopFolderProblem createShopFolder(const fs::path& folder, const Settings& settings) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // This test decides rather than the result of the creation: a folder that was already there
    // passes, a plain file of that name does not.
    if (!fs::is_directory(folder, ec))
        return ShopFolderProblem::NotCreated;
    if (isShopFolder(folder))
        return ShopFolderProblem::None;
    // The copy is pointed at the new folder; otherwise the settings would be written back to the
    // file they came from.
    Settings s = settings;
    s.iniFile = shopSettingsFile(folder).string();
    return writeSettingsFile(s) ? ShopFolderProblem::None : ShopFolderProblem::NotWritten;
}

std::string cartScriptFileName(const Settings& settings) {
    const std::string& address = settings.cartScriptAddress;
    // Either kind of slash ends the path: "/cgi-bin/shop.cgi" gives "shop.cgi". An address that
    // ends in a slash gives an empty name, which shopProgress counts as no script.
    const std::size_t slash = address.find_last_of("/\\");
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

ShopProgress shopProgress(const fs::path& folder, const Settings& settings) {
    ShopProgress progress;
    progress.settingsFilled =
        isShopFolder(folder) && (!settings.orderEmail.empty() || !settings.enquiryEmail.empty());
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop, hence no pages,
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = asciiLower(entry.path().filename().string());
        const std::string extension = asciiLower(entry.path().extension().string());
        if ((extension == ".html" || extension == ".htm") && name != "ordrstat.html" &&
            name != "salesadm.html" && entry.is_regular_file(ec))
            progress.pagesWritten = true;
    }
    const std::string script = cartScriptFileName(settings);
    // Must be settled before scriptWritten, which depends on it. While prices are not checked, an
    // absent list is not reported as missing.
    progress.priceListMissing = settings.checkPrices && !isFile(folder / kPriceListFile);
    progress.scriptWritten =
        !script.empty() && isFile(folder / script) && !progress.priceListMissing;
    return progress;
}

}  // namespace trolvane
