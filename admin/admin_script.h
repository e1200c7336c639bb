// The administration script writer: the Perl program on the shop's server that
// answers the administration page's forms. With the owner password it shows, changes
// and archives the orders the cart script records, and shows and edits the stock list.
#pragma once

#include <ostream>
#include <string>

#include "core/settings.h"

namespace trolvane {

struct AdminScriptOptions {
    ServerKind server = ServerKind::Unix;
    std::string perlProgram;      // the "#!" line of a UNIX script
    std::string unixMailProgram;  // UNIX: started with the customer's address
    std::string passwordDigest;   // of the owner password (adminPasswordDigest)
    std::string scriptAddress;    // adminScriptAddress: the action of every form the script prints
    std::string ownerName;
    std::string enquiryEmail, enquiryPhone, enquiryFax;
    std::string ordersDir;  // below the server's document root
};

// The options as the settings hold them, with the digest of the owner password.
AdminScriptOptions adminScriptOptions(const Settings& s, std::string passwordDigest);

// Writes the complete administration script. Returns false when writing to `out` failed.
bool writeAdminScript(std::ostream& out, const AdminScriptOptions& options);

}  // namespace trolvane
