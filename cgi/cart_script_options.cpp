/*
 * Translates the shop's settings into the options the cart script is written from. Most values are
 * copied across; the rest are derived here: fixed-size lists shrink to their filled entries, a
 * switch and its text merge into one optional value, and program and provider names become
 * enumerators. Nothing is reported as wrong at this stage, so callers that care, such as
 * payOnlineRefusal, test the result.
 */
#include "cgi/cart_script_options.h"

#include "core/page_style.h"

namespace trolvane {

namespace {

// The first empty name ends the list even when filled ones follow: "Visa", "", "Amex" gives just
// "Visa".
std::vector<std::string> entries(const EntryArray& names) {
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (name.empty())
            break;
        out.push_back(name);
    }
    return out;
}

std::vector<ChargeOption> chargeOptions(const EntryArray& names, const EntryArray& charges) {
    std::vector<ChargeOption> out;
    // The count is tested before names[k] is read, so a completely filled array ends without an
    // empty entry. The name alone decides the end; an empty charge is still carried along.
    for (int k = 0; k < kListEntries && !names[k].empty(); ++k)
        out.push_back({names[k], charges[k]});
    return out;
}

// The name is compared exactly, so a path to blat gives Other, where ntMailProgram is used as the
// program's path.
NtMailer ntMailer(const std::string& program) {
    if (program.empty() || program == "postmail")
        return NtMailer::Postmail;
    if (program == "blat")
        return NtMailer::Blat;
    return NtMailer::Other;
}

// Text left in the settings does not reach the script while its switch is off. A switch that is on
// with an empty text still gives a value, an empty one.
std::optional<std::string> when(bool on, const std::string& value) {
    return on ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

CartScriptOptions cartScriptOptions(const Settings& s) {
    const PairEntries tax = pairListEntries(s.taxList);
    const PairEntries delivery = pairListEntries(s.deliveryList);
    // Designated initialisers must follow the order in which CartScriptOptions declares its
    // fields. A field not named here, such as localRun, keeps its default.
    return {
        .server = s.webServer,
        .language = s.language,
        .perlProgram = s.perlPath,
        .unixMailProgram = s.unixMailProgram,
        .ntMailer = ntMailer(s.ntMailProgram),
        .ntMailProgram = s.ntMailProgram,
        .smtpServer = s.ntMailServer,
        .cartScriptAddress = s.cartScriptAddress,
        .currencySymbol = s.currencySymbol,
        .ownerName = s.shopName,
        .orderEmail = s.orderEmail,
        .enquiryEmail = s.enquiryEmail,
        .enquiryPhone = s.enquiryPhone,
        .enquiryFax = s.enquiryFax,
        .subjectToOwner = s.ownerMailSubject,
        .subjectToCustomer = s.shopperMailSubject,
        .ordersDir = s.ordersDir,
        .ordersFolder = s.ordersFolder,
        .ordersGroup = s.ordersGroup,
        .recordOrders = s.recordOrders,
        .checkPrices = s.checkPrices,
        .stockList = s.stockList,
        .showCatalogueNumbers = !s.hideCatalogueNumbers,
        .chargeTax = s.chargeTax,
        .taxPerProduct = taxesPerProduct(s),
        .pricesIncludeTax = pricesIncludeTax(s),
        .showDelivery = s.showDelivery,
        .taxOptions = chargeOptions(tax.names, tax.charges),
        .deliveryOptions = chargeOptions(delivery.names, delivery.charges),
        .paymentMethods = entries(listEntries(s.paymentList)),
        .offerCards = offersCards(s),
        .cardTypes = entries(listEntries(s.cardTypeList)),
        .showCartEachTime = s.showCartAfterEachAdd,
        .acknowledgement = when(s.showAcknowledgement, s.acknowledgementHtml),
        .showMailContents = s.showMailedOrder,
        .thankYouNoteFile = when(s.mailThankYouNote, s.thankYouNoteFile),
        .collectedOrdersFile = when(s.collectOrders, s.collectedOrdersFile),
        .refreshUrl = when(s.pageRefresh, s.refreshAddress),
        .acknowledgementsPerHour = s.acknowledgementsPerHour,
        .acknowledgementsShopPerHour = s.acknowledgementsShopPerHour,
        .orderMailKeyFile = std::nullopt,  // named by the job, which places the key
        .payOnline = {.provider =
                          s.payOnline == "stripe" ? PaymentProvider::Stripe : PaymentProvider::None,
                      .live = s.payLive,
                      .currencyCode = s.payCurrency,
                      .scriptUrl = s.payScriptUrl},
        .style = s.pageStyle,
        .stylesheetAddress = stylesheetAddressFromScript(s.cartScriptAddress, s.refreshAddress),
    };
}

}  // namespace trolvane
