// What the cart script writer takes from the settings. The values in force when the
// script is written become constants of the script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cgi/local_run.h"
#include "core/language.h"
#include "core/settings.h"

namespace trolvane {

// The mail program a script for Windows NT hands its mails to.
enum class NtMailer {
    Postmail,  // postmail, also when none is named
    Blat,
    Other,  // any other program, which takes the recipient from the message's headers
};

// A tax category or delivery method offered on the cart page. A charge of "-1" stands
// for one to be calculated later.
struct ChargeOption {
    std::string name;
    std::string charge;
};

// Paying on the payment provider's page; the secrets stay in payment.conf in the orders folder.
enum class PaymentProvider { None, Stripe };
struct PayOnline {
    PaymentProvider provider = PaymentProvider::None;
    bool live = false;
    std::string currencyCode;  // ISO 4217, in capitals
    std::string scriptUrl;     // the cart script's https address, for the provider's redirects

    bool active() const { return provider != PaymentProvider::None; }
};

struct CartScriptOptions {
    ServerKind server = ServerKind::Unix;
    Language language = Language::English;

    // The server's programs.
    std::string perlProgram;      // the "#!" line of a UNIX script
    std::string unixMailProgram;  // UNIX: started with the recipient
    NtMailer ntMailer = NtMailer::Postmail;
    std::string ntMailProgram;  // NtMailer::Other: the program's path
    std::string smtpServer;     // postmail and blat

    // The shop.
    std::string cartScriptAddress;  // the action of every form the script prints
    std::string currencySymbol;
    std::string ownerName;
    std::string orderEmail;    // the one vendor address whose orders the script takes
    std::string enquiryEmail;  // the shop's address in the customer's mail
    std::string enquiryPhone, enquiryFax;
    std::string subjectToOwner, subjectToCustomer;
    std::string ordersDir;      // below the document root; named only in comment lines
    std::string ordersFolder;   // where orders are recorded and collected, off the document root
    std::string ordersGroup;    // a group that may read the records too; none when empty
    bool recordOrders = false;  // off: orders are mailed only
    bool checkPrices = false;   // every item is checked against the pages' price list
    bool stockList = false;     // an item the stock list marks out of stock is not added

    // What the pages offer.
    bool showCatalogueNumbers = true;
    bool chargeTax = false;
    // Each item carries its tax rate (items without one take the first of taxOptions); the
    // pages show one tax line per rate.
    bool taxPerProduct = false;
    bool pricesIncludeTax = false;  // with taxPerProduct: the prices hold the tax
    bool showDelivery = false;
    std::vector<ChargeOption> taxOptions, deliveryOptions;
    std::vector<std::string> paymentMethods;
    bool offerCards = false;  // the order form asks for card details
    std::vector<std::string> cardTypes;
    bool showCartEachTime = true;  // adding shows the cart rather than going back

    // After an order.
    std::optional<std::string> acknowledgement;      // shown on the acknowledgement page
    bool showMailContents = false;                   // the page repeats what was mailed
    std::optional<std::string> thankYouNoteFile;     // its text starts the customer's mail
    std::optional<std::string> collectedOrdersFile;  // each order's lines are appended to it
    std::optional<std::string> refreshUrl;           // the page moves on there after 5 seconds

    // Set by the shop preview only.
    LocalRun localRun = {};
    // Mail safety.
    int acknowledgementsPerHour = 20;  // mailed to the shoppers of one client address
    // Mailed from the whole shop; beyond it the shoppers' copies are held for the owner.
    int acknowledgementsShopPerHour = 200;
    // The owner's OpenPGP public key, a file of this name beside the script: the owner's
    // order mails are encrypted to it.
    std::optional<std::string> orderMailKeyFile;

    // Off unless asked for: the order is paid on the provider's page before it is mailed.
    PayOnline payOnline = {};

    // The look of the pages the script prints, and where they find the shop's stylesheet.
    PageStyle style = PageStyle::Classic;
    std::string stylesheetAddress;
};

// The options as the settings hold them, with each list up to its first empty entry.
CartScriptOptions cartScriptOptions(const Settings& s);

}  // namespace trolvane
