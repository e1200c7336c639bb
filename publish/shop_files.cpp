/*
 * Decides which files of a shop folder are published, and gives access to them without leaving
 * that folder. listShopFiles walks the tree, lets roleOf pick files by name, and prunes hidden
 * folders, the orders folder and OpenPGP homes. Containment is judged on canonical paths, with
 * links resolved, both in the listing and again in readShopFile when a file is read. bytesToSend
 * then gives the content in the form the server gets.
 */
#include "publish/shop_files.h"

#include <algorithm>
#include <system_error>

#include "core/ascii_case.h"
#include "core/atomic_file.h"
#include "core/price_list_file.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

// One of the three entries is enough; an error while looking counts as not there.
bool holdsOpenPgpHome(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / "pubring.kbx", ec) || fs::exists(folder / "trustdb.gpg", ec) ||
           fs::exists(folder / "private-keys-v1.d", ec);
}

// Compares whole path components, so "/shop/orders2" is not under "/shop/orders", as a plain
// string prefix would have it. The folder counts as under itself; an empty folder holds nothing,
// or every path would match.
bool isUnder(const fs::path& path, const fs::path& folder) {
    if (folder.empty())
        return false;
    auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// `real` (canonical) inside `folder` (canonical), the folder itself excluded.
bool realPathInside(const fs::path& real, const fs::path& folder) {
    return real != folder && isUnder(real, folder);
}

}  // namespace

// The price list must match its exact name, while extensions match in any case. `role` is left
// untouched when the result is false.
bool roleOf(const std::string& name, FileRole& role) {
    if (name == kPriceListFile) {
        role = FileRole::PriceList;
        return true;
    }
    const std::string extension = asciiLower(fs::path(name).extension().string());
    if (extension == ".htm" || extension == ".html") {
        role = FileRole::Page;
        return true;
    }
    if (extension == ".cgi") {
        role = FileRole::Script;
        return true;
    }
    for (const char* kind :
         {".gif", ".jpg", ".jpeg", ".png", ".webp", ".svg", ".ico", ".css", ".js"})
        if (extension == kind) {
            role = FileRole::Picture;
            return true;
        }
    return false;
}

bool holdsControlCharacter(std::string_view name) {
    // Without the cast, bytes of UTF-8 names from 0x80 up would be negative where char is signed,
    // and would pass for control characters.
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool staysInsideFolder(const fs::path& folder, const fs::path& relative) {
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec)
        return false;
    // canonical needs the path to exist, so a missing file also gives false.
    const fs::path real = fs::canonical(root / relative, ec);
    return !ec && realPathInside(real, root);
}

std::optional<std::string> readShopFile(const fs::path& folder, const std::string& relative) {
    if (!staysInsideFolder(folder, relative))
        return std::nullopt;
    return readWholeFile(folder / relative);
}

std::vector<ShopFile> listShopFiles(const fs::path& folder, const fs::path& ordersFolder,
                                    std::vector<LeftOut>* leftOut) {
    std::vector<ShopFile> files;
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec)
        return files;
    // The orders folder may not exist yet, hence weakly_canonical; a relative one is taken from
    // the shop folder.
    const fs::path orders =
        ordersFolder.empty() ? fs::path() : fs::weakly_canonical(folder / ordersFolder, ec);
    auto leave = [&](const fs::path& path, LeftOutReason reason) {
        if (leftOut)
            leftOut->push_back({path.lexically_relative(folder).generic_string(), reason});
    };
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        const bool directory = it->is_directory(ec);
        // Set by roleOf for anything that is not a directory, and directories never get as far as
        // the push_back that reads it.
        FileRole role;
        // This comes before the other tests, so hidden entries and files of no known kind are
        // dropped without being reported in `leftOut`.
        if (name.starts_with(".") || (!directory && !roleOf(name, role))) {
            if (directory)
                it.disable_recursion_pending();
            continue;
        }
        if (holdsControlCharacter(name)) {
            leave(path, LeftOutReason::ControlCharacter);
            // A folder with such a name is reported once, and nothing below it is visited.
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink(ec)) {
            // A link is followed only to a real path inside the folder; a linked folder is
            // not entered (its files are listed where they really are).
            const fs::path real = fs::canonical(path, ec);
            ec.clear();
            // A dangling link leaves `real` empty, which is not inside the root, so it is reported
            // as leaving the folder.
            if (!realPathInside(real, root)) {
                leave(path, LeftOutReason::LinkLeavesFolder);
                continue;
            }
            if (directory)
                continue;
        }
        if (directory) {
            // Both sides are resolved before comparing, and the orders folder itself matches, so
            // its whole tree is skipped.
            if (holdsOpenPgpHome(path) || isUnder(fs::weakly_canonical(path, ec), orders))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec))
            continue;
        files.push_back({path.lexically_relative(folder).generic_string(), role});
    }
    // Directory iteration has no set order; sorting makes the result repeatable, and checkShop's
    // faults follow it.
    std::sort(files.begin(), files.end(),
              [](const ShopFile& a, const ShopFile& b) { return a.path < b.path; });
    if (leftOut)
        std::sort(leftOut->begin(), leftOut->end(),
                  [](const LeftOut& a, const LeftOut& b) { return a.path < b.path; });
    return files;
}

// Only a CR directly before an LF is dropped: "a\r\nb\rc" becomes "a\nb\rc". SendingPool::carryOut
// takes the hash and size from this result, not from the file on disk.
std::string bytesToSend(std::string bytes, FileRole role) {
    if (role != FileRole::Script)
        return bytes;
    std::string lf;
    lf.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            lf += bytes[i];
    return lf;
}

}  // namespace trolvane::publish
