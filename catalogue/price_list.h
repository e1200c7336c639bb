// The price list the page writers keep beside their pages when the cart script checks prices
// (core/price_list_file.h): every product a page lets a shopper add to the cart, with the
// price, tax rates and delivery charges the page sends with it. The owner uploads it beside
// the cart script, which takes an item only at its listed price.
//
// The fields are separated by "|", which no field of a cart item can hold. Rates and charges
// are those the page lets the product be added with: one for a product page, every choice of
// the page's lists for a one-page catalogue.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/price_list_file.h"

namespace trolvane::catalogue {

struct PriceEntry {
    std::string catalogNumber = {};
    std::string name = {};
    std::string price = {};
    std::string taxRates = {};         // as the page sends them; "0" when it sends none
    std::string deliveryCharges = {};  // likewise
    std::string page = {};             // the page's file name, when known: where it comes from

    // The same product at the same terms, whichever page offers it.
    bool operator==(const PriceEntry& other) const {
        return catalogNumber == other.catalogNumber && name == other.name && price == other.price &&
               taxRates == other.taxRates && deliveryCharges == other.deliveryCharges;
    }
};

// One product that two pages of a folder offer at different prices: the cart script would
// take it at one of them only and refuse the other page's orders.
struct PriceConflict {
    std::string catalogNumber, name;
    std::string earlierPage, earlierPrice;  // the page the list has it from
    std::string page, price;                // the page written now
};

// The products a page offers to the cart, in page order: the cart item of every form that
// sends one ("orderproducts"), and every product value ("price,name,number") of a one-page
// catalogue's fields and lists, each with the tax rates and delivery charges its form sends.
// Attribute values are taken as a browser sends them (character references decoded); scripts
// and comments are passed over.
// `pageName`, the page's file name, is given to each entry.
std::vector<PriceEntry> pricesInPage(std::string_view page, const std::string& pageName = {});

// The entries of a list file's text; LF or CR LF line ends. A comment line "# page: NAME"
// gives the page of the entries after it.
std::vector<PriceEntry> readPriceList(std::string_view text);
// The list file's text: a heading comment, then one line per entry, each run of entries of
// one page after a comment line naming it.
std::string priceListText(const std::vector<PriceEntry>& entries);

// `list` with the entries of `written` merged in: an entry of the same catalogue number and
// name is replaced where it stands, any other is added at the end.
void mergePrices(std::vector<PriceEntry>& list, const std::vector<PriceEntry>& written);

enum class PriceListWrite {
    NotKept,     // prices are not checked: no list is kept
    Written,     // the list beside the pages holds what they offer
    NotWritten,  // the list could not be read or written; an earlier one is kept as it was
    Conflict,    // two pages offer a product at different prices; the list is kept as it was
    NoPages,     // no page in the folder offers a product: a list there is kept as it was, for
                 // the pages may lie in another folder than the cart script
};

struct PriceListOutcome {
    PriceListWrite write = PriceListWrite::NotKept;
    std::filesystem::path file = {};            // the list, when one is kept
    std::vector<PriceConflict> conflicts = {};  // with Conflict
};

// The conflicts said for the shop owner: "\"NAME\" (catalogue number X) costs P on PAGE and
// Q on PAGE", one clause each, joined by "; ".
std::string priceConflictsText(const std::vector<PriceConflict>& conflicts);

// Merges `written` into the price list in `folder`, whole or not at all. An earlier list that
// is there but cannot be read is left alone rather than replaced by a shorter one. When an
// entry has the catalogue number and name of one that another page of the folder still
// offers at another price (that page read again), nothing is written and the outcome names
// every such product.
PriceListOutcome keepPrices(const std::filesystem::path& folder,
                            const std::vector<PriceEntry>& written);
// The same for the products of the pages in `pages`, read back as they were written.
PriceListOutcome keepPricesOfPages(const std::filesystem::path& folder,
                                   const std::vector<std::filesystem::path>& pages);

// The price list in `folder` made again, whole, from what the pages there (.htm, .html) offer
// now: nothing of a page since changed or removed is kept, so no order in which pages and
// cart script were written leaves it missing or stale. With no page offering a product, a
// list already there is left as it is (NoPages), else an empty one is made. When two pages
// offer a product at different prices the list is left as it was (Conflict).
PriceListOutcome rebuildPriceList(const std::filesystem::path& folder);

// rebuildPriceList where the shop in `folder` keeps a price list: one is there, or a cart
// script there (.cgi) names it, as one that checks prices does; else NotKept.
PriceListOutcome refreshPriceList(const std::filesystem::path& folder);

}  // namespace trolvane::catalogue
