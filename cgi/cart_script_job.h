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

struct CartScriptWrite {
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

}  // namespace trolvane
