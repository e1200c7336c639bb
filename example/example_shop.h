// The example shop: a complete small shop written into a folder the owner chooses, to look at
// and to try in the preview. Shared by the start page and trolvane-cli example-shop.
#pragma once

#include <filesystem>

#include "core/settings.h"

namespace trolvane {

enum class ExampleShopError {
    None,
    ShopThere,      // the folder holds a shop already (its trolvane.ini): nothing was written
    FolderMissing,  // the folder could not be made
    NotWritten,     // a file of it could not be written (`file`)
};

struct ExampleShopResult {
    ExampleShopError error = ExampleShopError::None;
    std::filesystem::path file = {};  // the file that could not be written
    std::string cataloguePage = {};   // the page to open first, relative to the folder
    Settings settings = {};           // the shop's settings, as written
};

// Writes the example shop into `folder`: its settings with price checks on, six products
// with pictures, a one-page catalogue with its order-status page, a page for each product
// with an index, the cart script and the price list. `now` numbers the product list.
ExampleShopResult writeExampleShop(const std::filesystem::path& folder, long long now);

}  // namespace trolvane
