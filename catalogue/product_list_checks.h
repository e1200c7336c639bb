// The product list's rows and the checks of its Save, in their order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/product_file.h"
#include "core/settings.h"

namespace trolvane::catalogue {

// Widths of a product row's cells, terminator included (a cell keeps width - 1 bytes).
inline constexpr std::size_t kCatalogNumberWidth = 32;
inline constexpr std::size_t kPriceWidth = 8;
inline constexpr std::size_t kProductNameWidth = 256;

// One product row, its cells prepared: cut to their widths, trailing blanks and control
// characters removed, and every character that would break the page's script and markup or
// the cart item posted to the cart script (double quote, apostrophe, comma, vertical bar,
// equals sign) turned into a space.
struct ProductRow {
    std::string catalogNumber;
    std::string price;  // kept as text, never parsed
    std::string name;
    // With tax per product, the product's own rate (a plain decimal) that its cart item
    // carries; not a cell of the list.
    std::string rate = {};

    bool empty() const { return catalogNumber.empty() && price.empty() && name.empty(); }
    bool operator==(const ProductRow&) const = default;
};

// The rows of the columns, counted by the name column; a shorter column gives empty
// cells. All rows are returned, the all-empty ones included: they are skipped by the
// writer but keep their place (row 0 matters to the simple list).
std::vector<ProductRow> productRows(const ProductColumns& columns);

// A product whose name the page shows otherwise than typed: its name as typed (cut to its
// width, trailing blanks left off) and as shown, on the page and in the order mails.
struct ShownName {
    std::string typed;
    std::string shown;
    bool operator==(const ShownName&) const = default;
};
// The products of the columns whose names productRows changes, in their order.
std::vector<ShownName> changedNames(const ProductColumns& columns);
// The owner's note naming each product of `renamed`, as typed and as shown; empty for none.
std::string renamedNote(const std::vector<ShownName>& renamed);

// Takes the e-mail field into `orderEmail` and fills whichever of `orderEmail` and
// `enquiryEmail` is empty from the other: the first step of Save, and of the Listing Options
// button before that form opens.
void takeOrderEmail(Settings& s, std::string_view emailField);

// Where the checks of Save stop, in their order.
enum class ListSaveStep {
    EmailMissing,   // neither an order nor an enquiry address
    CountMismatch,  // the columns hold different numbers of lines
    NoList,         // first name line empty: nothing to write
    WriteList,      // all checks passed: write the fragment (writeProductListFile)
};

// The checks of Save in order, over the settings after takeOrderEmail and the columns'
// texts. With `mismatchAccepted` (the person chose to go on) the count check is passed over.
ListSaveStep checkProductListSave(const Settings& s, const ProductColumns& columns,
                                  bool mismatchAccepted = false);

// A price a shopper can be charged: digits with at most one decimal point.
bool isPlainPrice(std::string_view price);

// A plain price with a digit other than 0 after the cents ("0.004", "2.345"; not "2.50" or
// "2.500"): the cart charges it unrounded, so pages carry it only when the owner said so.
bool isSubCentPrice(std::string_view price);

// A row that would be written with a price that is not plain: its index (from 0) and the
// price as typed, trailing blanks left off.
struct UnpricedRow {
    std::size_t row;
    std::string typed;
};

// The first such row, checked once the checks of Save have passed.
std::optional<UnpricedRow> firstUnpricedRow(const ProductColumns& columns);
// The first row with a price under a cent (isSubCentPrice), checked after firstUnpricedRow.
std::optional<UnpricedRow> firstSubCentRow(const ProductColumns& columns);

}  // namespace trolvane::catalogue
