// What the catalogue page writers take from the settings, typed as they use it.
// Built in one place from the settings; the writers never see the settings themselves.
#pragma once

#include <string>
#include <vector>

#include "core/settings.h"

namespace trolvane::catalogue {

// The product listing of a one-page catalogue.
struct ListingOptions {
    ListingFormat format = ListingFormat::ItemsInTable;
    bool inTable = true;  // a dropdown or simple list sits in a table too
    bool showCatalogNumbers = true;
    std::string currency = "$";
    PageStyle style = PageStyle::Classic;
    // Each product's value and quantity field pass on its own tax rate (ProductRow::rate).
    bool taxPerProduct = false;
};
ListingOptions listingOptions(const Settings& s);

// The regenerated blocks of a one-page catalogue and its order-status page.
struct OnePageOptions {
    std::string title;         // catalogTitle
    std::string ownerName;     // shopName
    std::string ownerAddress;  // shopNameAndAddress: its lines, each followed by "|"
    std::string phone, fax, enquiryEmail;
    std::string orderEmail;  // the vendor address posted with every item
    std::string cgi;         // the cart script's address
    std::string currency;
    bool chargeTax = false;
    bool showDelivery = false;
    EntryArray taxCategories, taxRates;
    EntryArray deliveryMethods, deliveryCharges;
    // The page lists a price under a cent the owner allowed: its script posts prices as
    // listed instead of rounding them to cents.
    bool unroundedPrices = false;
    PageStyle style = PageStyle::Classic;
    // Each item carries its product's rate (the first of the list for a product that passes
    // none) and no rate is offered to choose; the running total taxes the goods of each rate.
    bool taxPerProduct = false;
    bool pricesIncludeTax = false;          // the prices hold the tax, which is not added again
    Language language = Language::English;  // the shop's: the current style's `lang`
};
OnePageOptions onePageOptions(const Settings& s);

// The cart buttons of the product pages.
struct CartButtons {
    bool add = true;      // the add-to-cart form
    bool display = true;  // the display-cart form
    bool borders = true;  // the button images drawn with a border
};

// What the product pages take from the settings.
struct ProductPageOptions {
    std::string cgi = {};         // the cart script's address
    std::string orderEmail = {};  // the vendor address of the page's cart item
    std::string currency = {};
    // The first tax rate and delivery charge: for a product without one of its own.
    std::string taxRate = {};
    std::string deliveryCharge = {};
    CartButtons buttons = {};
    std::vector<std::string> linkBar = {};  // the bottom link bar's lines of HTML
    bool keepPriceList = false;  // the cart script checks prices: list what the pages offer
    PageStyle style = PageStyle::Classic;
    bool allowSubCent = false;              // the owner said a price under a cent is meant
    bool taxPerProduct = false;             // the cart item carries the product's tax rate
    Language language = Language::English;  // the shop's: the current style's `lang`
};
ProductPageOptions productPageOptions(const Settings& s);

}  // namespace trolvane::catalogue
