/*
 * Copies the settings into one option struct for each kind of writer, working out the tax and
 * delivery values on the way. The structs hold their own strings, so a later change to the
 * settings does not reach one already built, and a caller that edits settings must do so before
 * building.
 */
#include "catalogue/page_options.h"

namespace trolvane::catalogue {

ListingOptions listingOptions(const Settings& s) {
    return {.format = s.listingFormat,
            .inTable = s.listInTable,
            .showCatalogNumbers = !s.hideCatalogueNumbers,
            .currency = s.currencySymbol,
            .style = s.pageStyle,
            .taxPerProduct = taxesPerProduct(s)};
}

// Leaves unroundedPrices at false because the settings cannot tell it; buildOnePage sets it after
// looking at the page's prices.
OnePageOptions onePageOptions(const Settings& s) {
    // Names and charges are taken from one parse of each list, so both arrays come from the same
    // entries.
    const PairEntries tax = pairListEntries(s.taxList);
    const PairEntries delivery = pairListEntries(s.deliveryList);
    return {.title = s.catalogTitle,
            .ownerName = s.shopName,
            .ownerAddress = s.shopNameAndAddress,
            .phone = s.enquiryPhone,
            .fax = s.enquiryFax,
            .enquiryEmail = s.enquiryEmail,
            .orderEmail = s.orderEmail,
            .cgi = s.cartScriptAddress,
            .currency = s.currencySymbol,
            .chargeTax = s.chargeTax,
            .showDelivery = s.showDelivery,
            .taxCategories = tax.names,
            .taxRates = tax.charges,
            .deliveryMethods = delivery.names,
            .deliveryCharges = delivery.charges,
            .style = s.pageStyle,
            .taxPerProduct = taxesPerProduct(s),
            .pricesIncludeTax = pricesIncludeTax(s),
            .language = s.language};
}

// allowSubCent is not filled from the settings and stays false unless the caller sets it.
ProductPageOptions productPageOptions(const Settings& s) {
    return {.cgi = s.cartScriptAddress,
            .orderEmail = s.orderEmail,
            .currency = s.currencySymbol,
            .taxRate = generalTaxRate(s),
            .deliveryCharge = generalDeliveryCharge(s),
            .buttons = {.add = s.addToCart, .display = s.showContents, .borders = s.showBorders},
            .linkBar = s.bottomLinkBar,
            .keepPriceList = s.checkPrices,
            .style = s.pageStyle,
            .taxPerProduct = taxesPerProduct(s),
            .language = s.language};
}

}  // namespace trolvane::catalogue
