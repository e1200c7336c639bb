#include "catalogue/page_options.h"

namespace trolvane::catalogue {

ListingOptions listingOptions(const Settings& s) {
    return {.format = s.dispFormat,
            .inTable = s.dispInTable,
            .showCatalogNumbers = !s.hideCatNoDisplay,
            .currency = s.currencySymbol};
}

OnePageOptions onePageOptions(const Settings& s) {
    return {.title = s.catalogTitle,
            .ownerName = s.Owner_name,
            .ownerAddress = s.Owner_name_address,
            .phone = s.QueryPhone,
            .fax = s.QueryFax,
            .enquiryEmail = s.QueryEmail,
            .orderEmail = s.OrderEmail,
            .cgi = s.cgiFileName,
            .currency = s.currencySymbol,
            .calcTax = s.calcTax,
            .showDelivery = s.showDelivery,
            .taxCategories = s.taxCategories,
            .taxRates = s.taxCharges,
            .deliveryMethods = s.deliveryMethods,
            .deliveryCharges = s.deliveryCharges};
}

ProductPageOptions productPageOptions(const Settings& s) {
    return {.cgi = s.cgiFileName,
            .orderEmail = s.OrderEmail,
            .currency = s.currencySymbol,
            .taxRate = s.taxCharges[0],
            .deliveryCharge = s.deliveryCharges[0],
            .buttons = {.add = s.addToCart, .display = s.showContents, .borders = s.showBorders},
            .linkBar = s.bottomLinkBar,
            .keepPriceList = s.checkPrices};
}

}  // namespace trolvane::catalogue
