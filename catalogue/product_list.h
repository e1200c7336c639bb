// The product-list fragment that the Product List's Save leaves in "zqv1.tmp" for the page
// writer.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "catalogue/page_options.h"
#include "catalogue/product_list_checks.h"

namespace trolvane::catalogue {

// The fixed file that carries a saved list to the page, in the folder it was saved in.
inline constexpr const char* kProductListFile = "zqv1.tmp";

// Writes the product-list fragment of `rows` for the listing chosen by `options`;
// `rowBase` is the row number base of its function and field names. All-empty rows are
// skipped and consume no field number. Errors show in the stream's state.
void writeProductListFragment(std::ostream& out, const std::vector<ProductRow>& rows,
                              const ListingOptions& options, long long rowBase);

// The row number base for a list to be added to `pageText`: `now`, unless lists already in
// the page use that number or later ones for their function and field names (two lists made
// within one second), in which case the first number after them.
long long unusedRowBase(std::string_view pageText, long long now);

// The rest of Save once the checks passed: writes the fragment to kProductListFile in
// `folder`, whole or not at all. False when it could not be written; an earlier list there
// is then left as it was.
bool writeProductListFile(const std::vector<ProductRow>& rows, const ListingOptions& options,
                          long long rowBase, const std::filesystem::path& folder);

}  // namespace trolvane::catalogue
