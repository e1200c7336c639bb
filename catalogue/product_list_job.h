// Saving the product list: the job under the Product List form's Save and the command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "catalogue/product_list.h"
#include "core/settings.h"

namespace trolvane::catalogue {

struct ProductListSave {
    // Where the checks stopped: WriteList once they all passed.
    ListSaveStep step = ListSaveStep::WriteList;
    // A row whose price is not plain: nothing is written.
    std::optional<UnpricedRow> unpriced = std::nullopt;
    // Without `allowSubCent`, a row whose price is under a cent: nothing is written.
    std::optional<UnpricedRow> subCent = std::nullopt;
    // The fragment is in kProductListFile in the folder; false with every check passed when
    // it could not be written (an earlier list there is left as it was).
    bool written = false;
    // Once written: the products whose names the list shows changed.
    std::vector<ShownName> renamed = {};
};

// The Product List's Save once `takeOrderEmail` has taken the e-mail field: the checks in
// their order (with `mismatchAccepted` the count check is passed over), then the fragment
// of the columns' rows written to kProductListFile in `folder`. Its function and field
// names are numbered from `now` or, when lists already in `pageText` (the page the list
// goes into) use that number or later ones, from the first number after them, so that no
// two lists of a page share a name. A price under a cent is written only with `allowSubCent`
// (the owner said so), unrounded. With tax per product each product passes on its rate from
// the shop's product table (the general rate when the table has none for it).
ProductListSave saveProductList(const Settings& s, const ProductColumns& columns,
                                bool mismatchAccepted, std::string_view pageText,
                                const std::filesystem::path& folder, long long now,
                                bool allowSubCent = false);

}  // namespace trolvane::catalogue
