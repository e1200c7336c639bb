// The cart script writer: one Perl program that the web server runs for every
// request posted by the shop's pages (cart, payment desk, order mails), in the
// language and for the server that the options name.
#pragma once

#include <ostream>

#include "cgi/cart_script_options.h"

namespace trolvane {

// Writes the complete cart script; the options become constants of the script.
// Returns false when writing to `out` failed.
bool writeCartScript(std::ostream& out, const CartScriptOptions& options);

}  // namespace trolvane
