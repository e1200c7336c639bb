// The folder of one shop: its settings file (trolvane.ini), the choices beside it, its pages,
// scripts and pictures. The program works on one shop at a time; the desktop program and
// trolvane-cli --shop name it, and the jobs take it explicitly.
#pragma once

#include <filesystem>

#include "core/settings.h"

namespace trolvane {

// The settings file of the shop in `folder`.
std::filesystem::path shopSettingsFile(const std::filesystem::path& folder);

// True when `folder` holds a settings file.
bool isShopFolder(const std::filesystem::path& folder);

// The settings of the shop in `folder`, read from its settings file (defaults when it has
// none yet); their iniFile names that file, so that they are written back there.
Settings readShopSettings(const std::filesystem::path& folder);

// One shop as a command or a session of the desktop program works on it: its folder and the
// settings read from its settings file. The jobs are handed the folder (or files named in it)
// and never look at the working directory.
struct Shop {
    std::filesystem::path folder;  // absolute
    Settings settings;             // settings.iniFile names the file they are written back to

    std::filesystem::path settingsFile() const { return settings.iniFile; }
    // The product table kept beside the settings file.
    std::filesystem::path productsFile() const;
    // A file the owner named: one relative name is taken in the shop's folder.
    std::filesystem::path file(const std::filesystem::path& name) const;
};

// Where a shop's settings come from when no settings file is named for it.
enum class ShopSettings {
    Own,  // the folder's trolvane.ini (defaults while it has none): a shop named by its folder
    OwnOrUsers,  // that file when the folder has one, else the user's (locateIniFile)
};

// Opens the shop in `folder` (made absolute against `base`, the folder a relative name was
// given in), its settings read from `settingsFile` when one is given.
Shop openShop(const std::filesystem::path& folder, const std::filesystem::path& base,
              ShopSettings from = ShopSettings::Own,
              const std::filesystem::path& settingsFile = {});

// The catalogue page of a new shop: the page a web server shows for the shop's folder.
inline constexpr const char* kNewShopCataloguePage = "index.html";

// The settings a new shop begins with: the defaults, but the acknowledgement page leads the
// shopper back to the catalogue page beside the cart script rather than to the site's root,
// which is often not the shop.
Settings newShopSettings();

enum class ShopFolderProblem { None, NotCreated, NotWritten };

// Makes `folder` (and its parents) a shop: writes `settings` into its settings file unless it
// has one already.
ShopFolderProblem createShopFolder(const std::filesystem::path& folder, const Settings& settings);

// How far the shop in `folder` has come, from the files it holds.
struct ShopProgress {
    bool settingsFilled = false;    // a settings file with an order or enquiry address
    bool pagesWritten = false;      // a catalogue page (.htm, .html) besides the tool pages
    bool scriptWritten = false;     // the cart script the settings name, with its price list
                                    // while prices are checked
    bool priceListMissing = false;  // prices are checked and the folder holds no price list
};
ShopProgress shopProgress(const std::filesystem::path& folder, const Settings& settings);

// The file name of the cart script that `settings` name (the last part of its address).
std::string cartScriptFileName(const Settings& settings);

}  // namespace trolvane
