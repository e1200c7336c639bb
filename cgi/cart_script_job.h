// Writing the cart script file: the job under the Create-CGI form and the command line.
#pragma once

#include <filesystem>

#include "core/atomic_file.h"
#include "core/settings.h"

namespace trolvane {

// Whether the cart script can be written in `language`.
bool cartScriptAvailable(Language language);

// Writes the cart script for the settings' server and language to `file`, whole or not at
// all. The language must be available.
FileWrite writeCartScriptFile(const Settings& s, const std::filesystem::path& file);

}  // namespace trolvane
