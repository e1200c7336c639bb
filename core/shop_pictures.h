// Pictures of the product table that lie outside the shop folder. The pages name a picture by
// its place in the shop folder, which is what the preview copies and Publish sends: a picture
// named by its place elsewhere on the owner's computer shows nowhere but there. Such a picture
// is copied into the shop's pictures folder and named by its place there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/products.h"

namespace trolvane {

inline constexpr const char* kShopPicturesFolder = "pictures";

// A picture named by the table (a Windows-1252 value) as a file outside `shopFolder`: an
// absolute path, or a file: address, to a file that is there. Nothing for a name inside the
// folder, a web address or a file that is not there.
std::optional<std::filesystem::path> pictureOutsideShop(const std::filesystem::path& shopFolder,
                                                        const std::string& picture);

// How the table names `file`, a picture inside `shopFolder`: its place relative to the folder,
// with forward slashes, as the pages refer to it.
std::string shopPictureName(const std::filesystem::path& shopFolder,
                            const std::filesystem::path& file);

// Copies `file` into the shop's pictures folder and gives the name the table keeps for the
// copy ("pictures/mug.jpg"). The copy's name is the file's, with every character a web
// address would have to escape replaced by "-"; when the folder has another file of that name
// the copy is "mug-2.jpg", "mug-3.jpg", ..., and a file there with the same bytes is taken
// instead of a second copy. Nothing when the copy could not be made.
std::optional<std::string> copyPictureIntoShop(const std::filesystem::path& shopFolder,
                                               const std::filesystem::path& file);

struct PictureCopied {
    std::string from;  // as the table named it
    std::string to;    // empty: the copy could not be made, the name was kept
};

// Copies every picture of `products` that lies outside the shop and names the copies in
// their rows; what was copied, one entry per product whose picture it was.
std::vector<PictureCopied> takePicturesIntoShop(const std::filesystem::path& shopFolder,
                                                std::vector<Product>& products);

// True when some product of `products` has a picture outside the shop.
bool anyPictureOutsideShop(const std::filesystem::path& shopFolder,
                           const std::vector<Product>& products);

}  // namespace trolvane
