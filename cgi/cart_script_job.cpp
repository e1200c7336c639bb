#include "cgi/cart_script_job.h"

#include "cgi/cart_script.h"

namespace trolvane {

FileWrite writeCartScriptFile(const Settings& s, const std::filesystem::path& file) {
    const CartScriptOptions options = cartScriptOptions(s);
    return writeFileAtomically(file,
                               [&](std::ostream& out) { return writeCartScript(out, options); });
}

}  // namespace trolvane
