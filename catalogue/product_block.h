// Product blocks: the line syntax of the product record that the Catalogs form writes and
// reads back, and of the product details files from which the multiple pages are made.
//
//   { Start of a product block       an opening line (a record only)
//   >PRICE:12.50                     a record line: key, colon, value to the end of the line
//   >PRDTXT:First line               the description's first line ...
//   more description                 ... and every other line after it
//   # a comment
//   } End of a product block         ends the product
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace trolvane::catalogue {

// The record file the Catalogs form writes in its working directory and reads back.
inline constexpr const char* kProductRecordFile = "zqv.tmp";
// The catalogue number of a product whose owner chose to go on without one.
inline constexpr std::string_view kNoCatalogNumber = "NONE";

enum class ProductKey {
    MainTitle,
    MainImage,
    MainText,
    TitleImage,
    TitleString,
    Price,
    Name,
    CatalogNumber,
    SmallImage,
    Image,
    Title,
    Subtitle,
    Description,
    Tax,
    Delivery,
};

struct ProductKeyInfo {
    ProductKey key;
    std::string_view name;  // as a record line spells it: ">NAME:"
    std::size_t limit;      // characters a value keeps
    // A longer value is refused, not cut: it is part of what the shopper orders.
    bool refusedWhenLonger;
    bool detailsOnly;          // read from product details files only, not from a record
    std::string_view meaning;  // as the missing-items warning describes it
};
std::span<const ProductKeyInfo> productKeys();
const ProductKeyInfo& keyInfo(ProductKey key);

// The values of one product; the heading is carried from product to product.
struct ProductValues {
    ProductHeading heading = {};
    std::string price = {}, name = {}, catalogNumber = {}, smallImage = {}, image = {}, title = {},
                subtitle = {};
    std::string description = {};  // its lines, each followed by "\n"
    std::string tax = "0";         // "0": the general tax rate
    std::string delivery = "0";

    std::string& value(ProductKey key);
    const std::string& value(ProductKey key) const;
};

// A record line split at its first colon: the key without its ">", and the value to the end
// of the line (colons and blanks kept). Nothing when the line has no colon or an empty value,
// which counts as no line at all.
struct RecordLine {
    std::string_view key = {};
    std::string_view value = {};
};
std::optional<RecordLine> splitRecordLine(std::string_view line);

// The two ways product blocks are read.
enum class BlockSyntax {
    // The Catalogs form's record: lines as they are; "{" and "#" lines skipped; every other
    // line, an empty one too, adds to the description.
    Record,
    // A product details file: lines without their trailing blanks and control characters;
    // "#" and empty lines skipped; "{" lines add to the description like any other text.
    DetailsFile,
};

// Reads product blocks line by line. Record lines of keys the syntax does not read are
// ignored; a repeated key replaces the earlier value; PRDTXT starts the description afresh.
// Values are kept to their keys' limits, except that values refused when longer are kept
// whole for refusedValue() to find.
class ProductBlockReader {
  public:
    explicit ProductBlockReader(BlockSyntax syntax, ProductHeading heading = {});

    // Takes one line without its line end ("\r" before it is dropped). True when the line
    // ends a product, whose values are in product() until nextProduct().
    bool read(std::string_view line);
    const ProductValues& product() const { return m_product; }
    // Starts the next product: its own values empty, TAX and DELIVERY "0", the heading kept.
    void nextProduct();

  private:
    void append(std::string_view text);

    BlockSyntax m_syntax;
    ProductValues m_product;
};

// The first product block of a record's text; nothing when no "}" line ends one.
std::optional<ProductValues> readProductRecord(std::string_view text);

// The first value of `p` that is longer than its key allows and is refused, not cut.
std::optional<ProductKey> refusedValue(const ProductValues& p);

// The values missing from product number `number` of a details file, in the order the
// warning lists them: the heading's values for the first product only, then the product's.
std::vector<ProductKey> missingValues(const ProductValues& p, int number);

// What the Catalogs form's Save writes as a record: the product's fields as typed.
struct ProductFields {
    std::string price = {}, name = {}, catalogNumber = {};
    std::string titleImage = {}, titleString = {}, image = {}, title = {}, subtitle = {};
    std::string description = {};  // the box's text
};

// Where the checks of the fields stop, in their order.
enum class ProductFieldsCheck {
    Complete,
    PriceMissing,
    PriceTooLong,
    NameMissing,
    NameTooLong,
    CatalogNumberMissing,  // the owner may go on with kNoCatalogNumber
    CatalogNumberTooLong,
    PriceNotPlain,  // not digits with at most one decimal point (isPlainPrice)
    PriceSubCent,   // under a cent (isSubCentPrice) without `allowSubCent`
};
ProductFieldsCheck checkProductFields(const ProductFields& f, bool allowSubCent = false);

// The record of `f`: the opening line, the record lines in their fixed order (the title and
// product lines even when empty), the description's box lines (each cut to 511 characters
// and stripped of trailing blanks) and the closing line, each followed by "\n".
std::string productRecord(const ProductFields& f);

}  // namespace trolvane::catalogue
