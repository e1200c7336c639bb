// What the catalogue page writers take from the settings, typed as they use it.
// Built in one place from the settings; the writers never see the settings themselves.
#pragma once

#include <string>

#include "core/settings.h"

namespace trolvane::catalogue {

// The product listing of a one-page catalogue.
struct ListingOptions {
    ListingFormat format = ListingFormat::ItemsInTable;
    bool inTable = true;  // a dropdown or simple list sits in a table too
    bool showCatalogNumbers = true;
    std::string currency = "$";
};
ListingOptions listingOptions(const Settings& s);

// The regenerated blocks of a one-page catalogue and its order-status page.
struct OnePageOptions {
    std::string title;         // catalogTitle
    std::string ownerName;     // Owner_name
    std::string ownerAddress;  // Owner_name_address: its lines, each followed by "|"
    std::string phone, fax, enquiryEmail;
    std::string orderEmail;  // the vendor address posted with every item
    std::string cgi;         // the cart script's address
    std::string currency;
    bool calcTax = false;
    bool showDelivery = false;
    EntryArray taxCategories, taxRates;
    EntryArray deliveryMethods, deliveryCharges;
};
OnePageOptions onePageOptions(const Settings& s);

}  // namespace trolvane::catalogue
