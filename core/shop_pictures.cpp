/*
 * Brings pictures from elsewhere on the computer into the shop's pictures folder. For each product
 * takePicturesIntoShop asks pictureOutsideShop for a path, hands it to copyPictureIntoShop and
 * puts the returned name into the row. That name is relative, so a later run passes the row over;
 * a row whose copy failed keeps its absolute name and is tried again.
 */
#include "core/shop_pictures.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/encoding.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

bool isLocalAddress(const std::string& name) {
    return name.starts_with("file://");
}

// Compares whole path components as text, without the disk, so both paths must be resolved
// beforehand. From "/shop", "/shop/a.png" gives "a.png" and is inside; "/shop2/a.png" gives
// "../shop2/a.png" and is not. Paths with different roots give an empty result and count as
// outside.
bool liesInside(const fs::path& folder, const fs::path& file) {
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// A name a web address carries as it is: letters, digits, ".", "_" and "-", the rest "-".
std::string webSafeName(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        // A run of other characters becomes a single dash: "my  mug!.jpg" gives "my-mug-.jpg".
        if (plain)
            safe += c;
        else if (safe.empty() || safe.back() != '-')
            safe += '-';
    }
    // Leading dots and dashes go, so the copy is never a hidden file or ".."; a name made of
    // nothing else becomes "picture".
    const auto dot = safe.find_first_not_of(".-");
    return dot == std::string::npos ? "picture" : safe.substr(dot);
}

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // Needed for more than speed: the comparison below stops at the end of the first file, so a
    // longer second file with the same beginning would pass as equal.
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec)
        return false;
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    return first && second &&
           std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second));
}

}  // namespace

std::optional<fs::path> pictureOutsideShop(const fs::path& shopFolder, const std::string& picture) {
    std::string name = cp1252ToUtf8(picture);
    if (isLocalAddress(name))
        name.erase(0, std::string_view("file://").size());
    const fs::path file(name);
    if (!file.is_absolute())
        return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return std::nullopt;
    // Links are resolved on both sides, so that a shop reached through a link still recognises its
    // own pictures. The path returned below is the unresolved one, so the copy is named as the
    // table names the picture, not after a link's target.
    const fs::path real = fs::weakly_canonical(file, ec);
    const fs::path folder = fs::weakly_canonical(fs::absolute(shopFolder, ec), ec);
    if (liesInside(folder, real))
        return std::nullopt;
    return file.lexically_normal();
}

// Works on the text of the paths alone. Only the folder is made absolute here, so the file must
// already be absolute, or no relative path can be formed.
std::string shopPictureName(const fs::path& shopFolder, const fs::path& file) {
    std::error_code ec;
    return file.lexically_normal()
        .lexically_relative(fs::absolute(shopFolder, ec).lexically_normal())
        .generic_string();
}

std::optional<std::string> copyPictureIntoShop(const fs::path& shopFolder, const fs::path& file) {
    std::error_code ec;
    const fs::path pictures = shopFolder / kShopPicturesFolder;
    fs::create_directories(pictures, ec);
    if (ec)
        return std::nullopt;
    const std::string safe = webSafeName(file.filename().string());
    const fs::path safePath(safe);
    const std::string stem = safePath.stem().string();
    const std::string extension = safePath.extension().string();
    // The number goes before the extension, and the search gives up after the name numbered 999.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? safe : stem + "-" + std::to_string(n) + extension;
        const fs::path target = pictures / name;
        if (fs::exists(target, ec)) {
            if (sameBytes(file, target))
                return std::string(kShopPicturesFolder) + "/" + name;
            continue;
        }
        // Without an overwrite option the copy refuses an existing target, so a file that appeared
        // since the check above is kept and the next number is tried.
        if (!fs::copy_file(file, target, fs::copy_options::none, ec)) {
            if (fs::exists(target))  // another copy took the name meanwhile
                continue;
            return std::nullopt;
        }
        return std::string(kShopPicturesFolder) + "/" + name;
    }
    return std::nullopt;
}

std::vector<PictureCopied> takePicturesIntoShop(const fs::path& shopFolder,
                                                std::vector<Product>& products) {
    std::vector<PictureCopied> copied;
    for (Product& product : products) {
        std::string& picture = product[ProductField::Picture];
        const std::optional<fs::path> outside = pictureOutsideShop(shopFolder, picture);
        if (!outside)
            continue;
        const std::optional<std::string> copy = copyPictureIntoShop(shopFolder, *outside);
        // Recorded before the row is changed, because `picture` refers to the row itself and would
        // otherwise give the new name as the old one.
        copied.push_back({.from = picture, .to = copy.value_or("")});
        if (copy)
            picture = *copy;
    }
    return copied;
}

bool anyPictureOutsideShop(const fs::path& shopFolder, const std::vector<Product>& products) {
    return std::ranges::any_of(products, [&](const Product& product) {
        return pictureOutsideShop(shopFolder, product[ProductField::Picture]).has_value();
    });
}

}  // namespace trolvane
