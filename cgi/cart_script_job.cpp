#include "cgi/cart_script_job.h"

#include "cgi/cart_script.h"

namespace trolvane {

bool cartScriptAvailable(Language language) {
    return language == Language::English;
}

FileWrite writeCartScriptFile(const Settings& s, const std::filesystem::path& file) {
    return writeFileAtomically(file, [&](std::ostream& out) { return WriteTheCGIEnglish(out, s); });
}

}  // namespace trolvane
