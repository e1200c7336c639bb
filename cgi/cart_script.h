// The cart script writers: one Perl program that the web server runs for every
// request posted by the shop's pages (cart, payment desk, order mails).
#pragma once

#include <ostream>

#include "cgi/cart_texts.h"
#include "core/settings.h"

namespace trolvane {

// Writes the complete cart script for the server type chosen by `s` (UNIX_CGI,
// NT_CGI) with the texts of one language. The settings in force become constants
// of the script. Returns false when writing to `out` failed.
bool WriteCartScript(std::ostream& out, const Settings& s, const CartTexts& texts);

// The English cart script.
bool WriteTheCGIEnglish(std::ostream& out, const Settings& s);

}  // namespace trolvane
