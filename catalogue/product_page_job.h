// Saving a single product page: the record the Catalogs form writes and reads back, the page
// written from it, and the button images beside the page. Shared by the Catalogs form and
// the command line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/page_options.h"
#include "catalogue/page_style.h"
#include "catalogue/price_list.h"
#include "catalogue/product_block.h"

namespace trolvane::catalogue {

// The record file in `folder`: created empty when the form's Save starts, written whole once
// its checks passed, removed when a check stops the Save. False when it cannot be created or
// written.
bool startProductRecord(const std::filesystem::path& folder);
bool writeProductRecord(const std::filesystem::path& folder, std::string_view record);
void removeProductRecord(const std::filesystem::path& folder);

enum class ProductPageError {
    None,
    PageNotCreated,  // the page's folder takes no file
    RecordNotRead,   // the record file could not be read
    NoProduct,       // no "}" line ends a product block
    ValueTooLong,    // a value that would change the order is too long: nothing written
    PriceSubCent,    // a price under a cent without `allowSubCent`: nothing written
    PageNotWritten,  // writing failed; an earlier page of that name is kept
};

struct ProductPageResult {
    ProductPageError error = ProductPageError::None;
    std::filesystem::path page = {};              // the page's absolute path
    ProductKey refused = ProductKey::Price;       // the value too long
    std::string subCentPrice = {};                // the price under a cent
    std::vector<std::string> imagesWritten = {};  // button images written beside the page
    PriceListOutcome priceList = {};              // with o.keepPriceList, beside the page
    StylesheetWrite stylesheet = StylesheetWrite::NotNeeded;  // beside the page
};

// Writes the single product page of the first product block of `record` (the text of a record
// file) to `pageFile`, whole or not at all, then the button images the page shows beside it
// where they are not there yet, and with `o.keepPriceList` the product into the price list.
ProductPageResult buildProductPage(std::string_view record, const std::filesystem::path& pageFile,
                                   const ProductPageOptions& o);
// The same from the record file in `recordFolder`, which is removed once it was read.
ProductPageResult buildProductPageFromRecord(const std::filesystem::path& recordFolder,
                                             const std::filesystem::path& pageFile,
                                             const ProductPageOptions& o);

// Writes the button images that pages with `buttons` show into `folder`, each only where no
// file of its name is there (an owner's own image is never replaced). The names written.
std::vector<std::string> writeButtonImages(const std::filesystem::path& folder,
                                           const CartButtons& buttons);
// The names of images written, as a message names them: "addtobag.gif and showcart.gif".
std::string imageNames(const std::vector<std::string>& images);

}  // namespace trolvane::catalogue
