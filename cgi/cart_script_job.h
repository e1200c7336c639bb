// Writing the cart script file: the job under the Create-CGI form and the command line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "catalogue/price_list.h"
#include "core/atomic_file.h"
#include "core/settings.h"

namespace trolvane {

// What became of the shop owner's OpenPGP public key that the owner's order mails are
// encrypted to.
enum class OrderMailKey {
    None,           // none chosen: the owner's mails go in clear
    Placed,         // written beside the script, which encrypts to it
    Unreadable,     // the chosen file cannot be read
    NotAPublicKey,  // it holds no OpenPGP public key, or holds a secret key
    NotWritten,     // it could not be written beside the script
};

// Why a script cannot offer paying online; nothing is written then.
enum class PayOnlineRefusal {
    None,
    UnknownProvider,       // not one the script can talk to
    NoPriceCheck,          // without it the shopper's cookie would set the amount charged
    NoOrderRecords,        // the order waits for its payment in the orders folder
    ChargeToBeCalculated,  // a tax or delivery charge of -1 leaves the amount unknown
    TaxPerProduct,         // not yet paid online
    BadCurrency,           // not an ISO 4217 code the providers take
    NotHttps,              // the script's address the provider returns to
};

// The first reason the settings' choice of paying online cannot be written (None when it can,
// or when paying online is off).
PayOnlineRefusal payOnlineRefusal(const Settings& s);

struct CartScriptWrite {
    PayOnlineRefusal payOnline = PayOnlineRefusal::None;
    // A relative orders folder that does not leave the document root (begin with "../"),
    // while the script keeps orders or reads the stock list there: the web server would
    // hand its files to anyone, so nothing is written.
    bool ordersFolderServed = false;
    OrderMailKey key = OrderMailKey::None;
    // Whether the script was written; it is not tried when the key could be neither
    // read nor placed (key other than None and Placed).
    FileWrite script = FileWrite::NotCreated;
    // With prices checked, the price list beside the script made again from the pages there
    // (catalogue::rebuildPriceList), once the script is written.
    catalogue::PriceListOutcome priceList = {};
};

// The file beside `script` that holds the owner's public key: the script's name with
// ".asc" in place of its extension ("cart.cgi" gives "cart.asc").
std::filesystem::path orderMailKeyPath(const std::filesystem::path& script);

// Whether a relative orders folder leaves the document root it is taken from; one that
// begins with "/" (or a drive) is taken as it stands.
bool ordersFolderLeavesDocumentRoot(std::string_view folder);

// The first payment method by which shoppers mail their card details, when the owner's
// order mails are not encrypted: the cart then mails card numbers in clear. Empty if none.
std::string cardDetailsMailedInClear(const Settings& s);

// Writes the cart script for the settings' server and language to `file`, whole or
// not at all. With an owner's key in the settings, the key is first copied beside it; with
// prices checked, the price list it reads from its folder is then made from the pages there.
CartScriptWrite writeCartScriptFile(const Settings& s, const std::filesystem::path& file);

// The file of the payment provider's secrets that the shop keeps beside its settings and
// Publish sends to the orders folder: "name = value" lines, readable by its owner only.
inline constexpr std::string_view kPaymentConfFile = "payment.conf";

// Whether a name can be one of payment.conf's: lower-case letters and "_".
bool isPaymentSecretName(std::string_view name);

// Puts `value` under `name` into payment.conf at `file`, keeping its other lines, written whole
// (mode 0600) or not at all. False when it could not be written or the value holds a line end.
bool setPaymentSecret(const std::filesystem::path& file, std::string_view name,
                      std::string_view value);

}  // namespace trolvane
