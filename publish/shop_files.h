// The files of a shop folder that go on the web server, and where each goes. Only the
// kinds a shop serves are taken (pages, pictures and their styles, the price list, the
// scripts); the settings and choices files, the orders, dot-files and folders (an OpenPGP
// home among them) are never taken.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trolvane::publish {

enum class FileRole {
    Page,       // .htm, .html
    Picture,    // pictures, styles and page scripts
    PriceList,  // catalog-prices.txt, which the cart script reads beside itself
    Script,     // .cgi: sent with LF line ends, mode 0755
};

struct ShopFile {
    std::string path;  // relative to the shop folder, "/"-separated
    FileRole role = FileRole::Page;
};

// The publishable files under `folder`, sorted by path. A folder that holds an OpenPGP home
// (pubring.kbx, trustdb.gpg) or lies under `ordersFolder` (when that is inside `folder`) is
// skipped with everything in it.
std::vector<ShopFile> listShopFiles(const std::filesystem::path& folder,
                                    const std::filesystem::path& ordersFolder = {});

// The role of a file by its name; false when it is not published.
bool roleOf(const std::string& name, FileRole& role);

// True when the file goes to the scripts' folder (scripts and the price list they read).
inline bool goesWithScripts(FileRole role) {
    return role == FileRole::Script || role == FileRole::PriceList;
}

// The bytes a file is sent as: a script's line ends become LF.
std::string bytesToSend(std::string bytes, FileRole role);

}  // namespace trolvane::publish
