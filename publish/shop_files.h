// The files of a shop folder that go on the web server, and where each goes. Only the
// kinds a shop serves are taken (pages, pictures and their styles, the price list, the
// scripts); the settings and choices files, the orders, dot-files and folders (an OpenPGP
// home among them) are never taken, nor a file whose real path leaves the folder or whose
// name holds a control character. Publishing and the preview both take their files from here.
#pragma once

#include <filesystem>
#include <optional>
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

enum class LeftOutReason {
    LinkLeavesFolder,  // a link whose target lies outside the shop folder
    ControlCharacter,  // a control character (CR, LF, NUL, ESC, ...) in the file's or folder's name
};

// A file or folder that would have been published but is not.
struct LeftOut {
    std::string path;  // relative to the shop folder, "/"-separated, as the folder holds it
    LeftOutReason reason = LeftOutReason::LinkLeavesFolder;
    bool operator==(const LeftOut&) const = default;
};

// The publishable files under `folder`, sorted by path. A folder that holds an OpenPGP home
// (pubring.kbx, trustdb.gpg) or lies under `ordersFolder` (when that is inside `folder`) is
// skipped with everything in it. A link is followed only when its real path stays inside
// `folder`; such a link, and a name holding a control character, are put in `leftOut`.
std::vector<ShopFile> listShopFiles(const std::filesystem::path& folder,
                                    const std::filesystem::path& ordersFolder = {},
                                    std::vector<LeftOut>* leftOut = nullptr);

// True when `relative` names, through any links, a file inside `folder`.
bool staysInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& relative);

// The bytes of a listed file, read again only while its real path stays inside `folder`
// (a link changed since the listing is not followed out).
std::optional<std::string> readShopFile(const std::filesystem::path& folder,
                                        const std::string& relative);

// True when `name` holds a byte below 0x20 or DEL.
bool holdsControlCharacter(std::string_view name);

// The role of a file by its name; false when it is not published.
bool roleOf(const std::string& name, FileRole& role);

// True when the file goes to the scripts' folder (scripts and the price list they read).
inline bool goesWithScripts(FileRole role) {
    return role == FileRole::Script || role == FileRole::PriceList;
}

// The bytes a file is sent as: a script's line ends become LF.
std::string bytesToSend(std::string bytes, FileRole role);

}  // namespace trolvane::publish
