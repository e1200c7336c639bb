// The administration script writer: the Perl program on the shop's server that
// answers the administration page's forms. With the owner password it shows, changes
// and archives the orders the cart script records, and shows and edits the stock list.
#pragma once

#include <ostream>
#include <string>

#include "cgi/local_run.h"
#include "core/language.h"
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
    std::string ordersFolder;         // off the document root: a plain path is relative to it
    std::string ordersGroup;          // a group that may read the orders too; none when empty
    std::string collectedOrdersFile;  // the cart's; a file of its name is never an order
    LocalRun localRun = {};           // set by the shop preview only
    // The look of the pages the script prints, and where they find the shop's stylesheet.
    PageStyle style = PageStyle::Classic;
    std::string stylesheetAddress;
    Language language = Language::English;  // of the script's own texts
    // A session holds only at the client address (an IPv6 /64) it began at.
    bool sessionBoundToAddress = true;
    std::string signInAddress;  // the administration page, as the script's pages reach it
};

// The options as the settings hold them, with the digest of the owner password.
AdminScriptOptions adminScriptOptions(const Settings& s, std::string passwordDigest);

// Writes the complete administration script. Returns false when writing to `out` failed.
bool writeAdminScript(std::ostream& out, const AdminScriptOptions& options);

}  // namespace trolvane
