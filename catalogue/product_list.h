// The product list of the one-page catalogue: reading a product file into the
// three columns of the Product List form, the checks of its Save, and the
// product-list fragment that Save leaves in "zqv1.tmp" for the page writer.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/page_options.h"
#include "core/settings.h"

namespace trolvane::catalogue {

// The fixed file that carries a saved list to the page, in the folder it was saved in.
inline constexpr const char* kProductListFile = "zqv1.tmp";

// Capacities of the three columns, in characters.
inline constexpr std::size_t kCatalogNumberCapacity = 4096;
inline constexpr std::size_t kPriceCapacity = 2048;
inline constexpr std::size_t kNameCapacity = 16384;

// Widths of a product row's cells, terminator included (a cell keeps width - 1 bytes).
inline constexpr std::size_t kCatalogNumberWidth = 32;
inline constexpr std::size_t kPriceWidth = 8;
inline constexpr std::size_t kProductNameWidth = 256;

// The texts of the three columns, one entry per line, lines separated by "\n"
// (a "\r\n" is accepted as well). Row i of the list is line i of each column.
struct ProductColumns {
    std::string catalogNumbers;  // "Catalog No."
    std::string prices;          // "Unit Price"
    std::string names;           // "Product Name"

    bool operator==(const ProductColumns&) const = default;
};

// What Open File puts into the columns.
struct ProductFile {
    ProductColumns columns;
    // False when the file could not be opened; every column then holds "File not found."
    bool opened = true;
    // True when reading stopped before a record that would have overflowed a column's
    // capacity; the columns hold the records before it, so they stay in step.
    bool truncated = false;
    // The file's line number (from 1) of each name read, in order.
    std::vector<std::size_t> nameLines = {};
};

// Reads a product file as Open File does: taken as Windows-1252 bytes unless it is
// valid UTF-8 holding non-ASCII text; LF or CR LF line ends; empty lines skipped; per
// line the first token (delimited by runs of spaces, commas or tabs) goes to the
// catalogue numbers, the second to the prices, and the rest of the line after the one
// character that ended the price to the names. A missing token adds no line to its
// column. Each column line is followed by "\n".
ProductFile readProductFile(const std::filesystem::path& file);
// The same over a file's bytes.
ProductFile readProductText(std::string_view fileText);

// One product row, its cells prepared: cut to their widths, trailing blanks and control
// characters removed, and every character that would break the page's script and markup or
// the cart item posted to the cart script (double quote, apostrophe, comma, vertical bar,
// equals sign) turned into a space.
struct ProductRow {
    std::string catalogNumber;
    std::string price;  // kept as text, never parsed
    std::string name;

    bool empty() const { return catalogNumber.empty() && price.empty() && name.empty(); }
    bool operator==(const ProductRow&) const = default;
};

// The rows of the columns, counted by the name column; a shorter column gives empty
// cells. All rows are returned, the all-empty ones included: they are skipped by the
// writer but keep their place (row 0 matters to the simple list).
std::vector<ProductRow> productRows(const ProductColumns& columns);

// Takes the e-mail field into `orderEmail` and fills whichever of `orderEmail` and
// `enquiryEmail` is empty from the other (first step of Save and of Listing Options).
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

// A row that would be written with a price that is not plain: its index (from 0) and the
// price as typed, trailing blanks left off.
struct UnpricedRow {
    std::size_t row;
    std::string typed;
};

// The first such row, checked once the checks of Save have passed.
std::optional<UnpricedRow> firstUnpricedRow(const ProductColumns& columns);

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
