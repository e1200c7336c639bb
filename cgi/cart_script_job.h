// Writing the cart script file: the job under the Create-CGI form and the command line.
#pragma once

#include <filesystem>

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
    OrderMailKey key = OrderMailKey::None;
    // Whether the script was written; it is not tried when the key could be neither
    // read nor placed (key other than None and Placed).
    FileWrite script = FileWrite::NotCreated;
};

// The file beside `script` that holds the owner's public key: the script's name with
// ".asc" in place of its extension ("cart.cgi" gives "cart.asc").
std::filesystem::path orderMailKeyPath(const std::filesystem::path& script);

// Writes the cart script for the settings' server and language to `file`, whole or
// not at all. With an owner's key in the settings, the key is first copied beside it.
CartScriptWrite writeCartScriptFile(const Settings& s, const std::filesystem::path& file);

}  // namespace trolvane
